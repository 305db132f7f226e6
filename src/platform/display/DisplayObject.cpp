#include "platform/display/DisplayObject.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"

namespace korvel {

DisplayObject::~DisplayObject() = default;

Stage* DisplayObject::stage() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return const_cast<Stage*>(dynamic_cast<const Stage*>(o));
}

EventDispatcher* DisplayObject::eventParent() const {
    return parent_;
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m = localMatrix();
    for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

Rect DisplayObject::boundsThrough(const Matrix& m) const {
    // Containers are measured child by child so rotation does not inflate them twice.
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(this)) {
        BoundsBuilder bb;
        std::function<void(const DisplayObject&, const Matrix&)> visit = [&](const DisplayObject& o,
                                                                             const Matrix& mm) {
            if (auto* cc = dynamic_cast<const DisplayObjectContainer*>(&o)) {
                if (const Graphics* g = cc->ownGraphics(); g && !g->empty()) {
                    Rect r = mm.transformRect(g->bounds());
                    bb.add(r.x, r.y);
                    bb.add(r.right(), r.bottom());
                }
                for (auto& ch : cc->children()) visit(*ch, mm * ch->localMatrix());
            } else {
                Rect lr = o.contentBounds();
                if (lr.width <= 0 && lr.height <= 0) return;
                Rect r = mm.transformRect(lr);
                bb.add(r.x, r.y);
                bb.add(r.right(), r.bottom());
            }
        };
        visit(*c, m);
        if (bb.empty()) {
            Point p = m.apply(0, 0);
            return Rect{p.x, p.y, 0, 0};
        }
        return bb.rect();
    }
    return m.transformRect(contentBounds());
}

Rect DisplayObject::getBounds(const DisplayObject* space) const {
    Matrix toStage = concatenatedMatrix();
    return boundsThrough(space ? space->concatenatedMatrix().inverted() * toStage : toStage);
}

double DisplayObject::width() const {
    return boundsThrough(localMatrix()).width;
}
double DisplayObject::height() const {
    return boundsThrough(localMatrix()).height;
}

void DisplayObject::setWidth(double w) {
    double cur = width();
    if (cur <= 0 || std::isnan(w)) return;
    scaleX *= w / cur;
}

void DisplayObject::setHeight(double h) {
    double cur = height();
    if (cur <= 0 || std::isnan(h)) return;
    scaleY *= h / cur;
}

Point DisplayObject::localToGlobal(Point p) const {
    return concatenatedMatrix().apply(p);
}
Point DisplayObject::globalToLocal(Point p) const {
    return concatenatedMatrix().inverted().apply(p);
}

bool DisplayObject::hitTestPoint(double sx, double sy, bool shapeFlag) const {
    if (!shapeFlag) return getBounds(nullptr).contains(sx, sy);
    Point l = globalToLocal(Point{sx, sy});
    return hitLocal(l.x, l.y);
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
    Rect a = getBounds(nullptr), b = other.getBounds(nullptr);
    return a.x <= b.right() && b.x <= a.right() && a.y <= b.bottom() && b.y <= a.bottom();
}

namespace {

// A Graphics mesh through m into stage pixels, its fringe vertices pushed out
// half a pixel along their transformed edge normal, alpha scaled by `alpha`.
void transformMesh(const std::vector<Vertex>& mesh, const Matrix& m, double alpha,
                   std::vector<Vertex>& out) {
    out.resize(mesh.size());
    for (std::size_t i = 0; i < mesh.size(); ++i) {
        const Vertex& v = mesh[i];
        Point p = m.apply(v.x, v.y);
        if (v.u != 0 || v.v != 0) {
            double nx = m.a * v.u + m.c * v.v, ny = m.b * v.u + m.d * v.v;
            double l = std::hypot(nx, ny);
            if (l > 1e-9) {
                p.x += 0.5 * nx / l;
                p.y += 0.5 * ny / l;
            }
        }
        out[i] = Vertex{static_cast<float>(p.x),
                        static_cast<float>(p.y),
                        v.r,
                        v.g,
                        v.b,
                        static_cast<std::uint8_t>(v.a * alpha),
                        0,
                        0};
    }
}

// Tells the renderer that the local rectangle r, seen through world, is
// covered opaquely by what was just drawn: only when it stays a rectangle on
// screen (no turn) and nothing fades it. The rectangle shrinks by `inset`
// pixels for soft edges and then to the whole pixels it holds.
void markCover(RenderContext& ctx, const Rect& r, const Matrix& world, double alpha, double inset) {
    if (!(alpha >= 1) || r.width <= 0 || r.height <= 0 || world.b != 0 || world.c != 0) return;
    Rect s = world.transformRect(r);
    double x0 = std::ceil(s.x + inset), y0 = std::ceil(s.y + inset);
    double x1 = std::floor(s.right() - inset), y1 = std::floor(s.bottom() - inset);
    if (x1 > x0 && y1 > y0) ctx.renderer.markOpaque(Rect{x0, y0, x1 - x0, y1 - y0});
}

bool wholePixels(double v) {
    return std::abs(v - std::round(v)) < 1e-6;
}

}  // namespace

void drawMesh(RenderContext& ctx, const Graphics& g, const Matrix& world, double alpha) {
    if (g.invisible()) return;
    // Alpha above 1 (or a NaN) from a data file must not overflow the 8-bit channel.
    alpha = alpha > 0 ? std::min(alpha, 1.0) : 0.0;
    // A drawing is drawn from its picture at its on-screen scale (in quarter
    // steps of a doubling, so zooming makes new pictures rarely) as one
    // textured quad: far fewer triangles for the renderer every frame.
    double scale = std::sqrt(std::abs(world.a * world.d - world.b * world.c));
    double bucket = 0;
    if (ctx.renderer.smoothTextures()) {
        if (scale > 1e-6) bucket = std::exp2(std::round(std::log2(scale) * 4) / 4);
    } else if (world.b == 0 && world.c == 0 && world.a > 0 && std::abs(world.a - world.d) < 1e-9) {
        bucket = world.a;  // unturned: the picture lands pixel for pixel
    }
    if (bucket > 1e-6) {
        if (const Graphics::Raster* r = g.rasterAt(bucket); r && r->image) {
            const double k = 1.0 / bucket;
            drawImage(ctx, *r->image,
                      Rect{r->originX, r->originY, r->image->width * k, r->image->height * k},
                      world, alpha);
            // A picture that lands pixel for pixel is opaque right to the
            // rectangle's edge; a stretched or shifted one is filtered there.
            Point at = world.apply(r->originX, r->originY);
            bool exact =
                world.a == bucket && world.d == bucket && wholePixels(at.x) && wholePixels(at.y);
            markCover(ctx, g.opaqueRect(), world, alpha, exact ? 0.0 : 1.5);
            return;
        }
    }
    if (!ctx.renderer.smoothTextures()) {
        // Turned or unevenly scaled, on a renderer that samples the nearest
        // texel: a picture made through the whole transform, placed on whole
        // pixels, is drawn as a plain copy instead of a mesh of soft-edged
        // triangles, which such a renderer blends one by one.
        if (const Graphics::Placed* p = g.rasterThrough(world); p && p->image) {
            drawImage(
                ctx, *p->image,
                Rect{double(p->x), double(p->y), double(p->image->width), double(p->image->height)},
                Matrix{}, alpha);
            return;
        }
    }
    const auto& mesh = g.mesh();
    const auto& idx = g.meshIndices();
    if (mesh.empty() || idx.empty()) return;
    transformMesh(mesh, world, alpha, ctx.scratch);
    ctx.renderer.drawTriangles(ctx.scratch.data(), static_cast<int>(ctx.scratch.size()), idx.data(),
                               static_cast<int>(idx.size()), nullptr);
}

void drawImage(RenderContext& ctx, const Image& img, const Rect& r, const Matrix& world,
               double alpha) {
    std::uint8_t a = static_cast<std::uint8_t>(std::clamp(alpha, 0.0, 1.0) * 255);
    Point p0 = world.apply(r.x, r.y), p1 = world.apply(r.right(), r.y),
          p2 = world.apply(r.right(), r.bottom()), p3 = world.apply(r.x, r.bottom());
    Vertex v[4] = {{(float)p0.x, (float)p0.y, 255, 255, 255, a, 0, 0},
                   {(float)p1.x, (float)p1.y, 255, 255, 255, a, 1, 0},
                   {(float)p2.x, (float)p2.y, 255, 255, 255, a, 1, 1},
                   {(float)p3.x, (float)p3.y, 255, 255, 255, a, 0, 1}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    ctx.renderer.drawTriangles(v, 4, idx, 6, &img);
    // Every pixel whose centre the quad holds is drawn, so an opaque picture
    // covers the whole pixels inside it, filtered or not.
    if (img.opaque()) markCover(ctx, r, world, alpha, 0.0);
}

void Shape::render(RenderContext& ctx, const Matrix& world, double a) {
    drawMesh(ctx, graphics, world, a);
}

Rect Bitmap::contentBounds() const {
    return image ? Rect{0, 0, static_cast<double>(image->width), static_cast<double>(image->height)}
                 : Rect{};
}

void Bitmap::render(RenderContext& ctx, const Matrix& world, double a) {
    if (image && image->width > 0) drawImage(ctx, *image, contentBounds(), world, a);
}

DisplayObjectContainer::~DisplayObjectContainer() {
    for (auto& c : children_) c->parent_ = nullptr;
}

void notifyStageChange(DisplayObject& root, bool added) {
    // Collect first: hearers may change the tree while notices run.
    std::vector<DisplayObjectPtr> order;
    walkTree(root, [&](DisplayObject& o) {
        order.push_back(o.shared_from_this());
        return true;
    });
    for (auto& o : order) {
        Event e(added ? Event::ADDED_TO_STAGE : Event::REMOVED_FROM_STAGE);
        o->dispatchEvent(e);
    }
}

void walkTree(DisplayObject& root, const std::function<bool(DisplayObject&)>& visit) {
    if (!visit(root)) return;
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(&root)) {
        auto kids = c->children();  // copy: the visitor may change the tree
        for (auto& k : kids) walkTree(*k, visit);
    }
}

void DisplayObjectContainer::attach(const DisplayObjectPtr& child, int index) {
    // An ancestor put inside its own descendant would make a loop of parents
    // that every walk up the tree follows for ever; it is refused.
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(child.get()); c && c->contains(this))
        return;
    auto keep = weak_from_this().lock();  // a hearer below may let go of this container
    bool wasOnStage = child->onStage();
    if (child->parent_) {
        auto* old = child->parent_;
        auto& v = old->children_;
        v.erase(std::remove(v.begin(), v.end(), child), v.end());
        child->parent_ = nullptr;
        if (wasOnStage && !onStage()) notifyStageChange(*child, false);
    }
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
    Event added(Event::ADDED, true);
    child->dispatchEvent(added);
    if (onStage() && !wasOnStage) notifyStageChange(*child, true);
}

DisplayObjectPtr DisplayObjectContainer::addChild(DisplayObjectPtr child) {
    if (!child || child.get() == this) return child;
    int idx = numChildren();
    if (child->parent_ == this) --idx;
    attach(child, idx);
    return child;
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index) {
    if (!child || child.get() == this) return child;
    attach(child, index);
    return child;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(DisplayObject* child) {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return removeChildAt(static_cast<int>(i));
    return nullptr;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(const DisplayObjectPtr& child) {
    return removeChild(child.get());
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    DisplayObjectPtr c = children_[index];
    auto keep = weak_from_this().lock();  // a hearer may let go of this container
    bool wasOnStage = c->onStage();
    Event removed(Event::REMOVED, true);
    c->dispatchEvent(removed);
    // A hearer may have moved it already.
    auto it = std::find(children_.begin(), children_.end(), c);
    if (it == children_.end()) return c;
    if (wasOnStage) notifyStageChange(*c, false);
    it = std::find(children_.begin(), children_.end(), c);
    if (it != children_.end()) {
        children_.erase(it);
        c->parent_ = nullptr;
    }
    return c;
}

void DisplayObjectContainer::removeChildren() {
    while (!children_.empty()) removeChildAt(0);
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[index];
}

DisplayObjectPtr DisplayObjectContainer::getChildByName(const std::string& n) const {
    for (auto& c : children_)
        if (c->name == n) return c;
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

void DisplayObjectContainer::setChildIndex(const DisplayObjectPtr& child, int index) {
    int cur = getChildIndex(child.get());
    if (cur < 0) return;
    children_.erase(children_.begin() + cur);
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
}

bool DisplayObjectContainer::contains(const DisplayObject* obj) const {
    for (const DisplayObject* o = obj; o; o = o->parent())
        if (o == this) return true;
    return false;
}

Rect DisplayObjectContainer::contentBounds() const {
    return boundsThrough(Matrix{});
}

void DisplayObjectContainer::render(RenderContext& ctx, const Matrix& world, double a) {
    if (const Graphics* g = ownGraphics(); g && !g->empty()) drawMesh(ctx, *g, world, a);
    for (std::size_t i = 0; i < children_.size(); ++i) {
        DisplayObject* c = children_[i].get();
        if (!c->visible || c->alpha <= 0) continue;
        if (c->mask) {
            // Masks nest: the clip is the overlap with any mask around this one.
            Rect r = c->mask->getBounds(nullptr);
            if (!ctx.clips.empty()) {
                const Rect& o = ctx.clips.back();
                double x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
                double x1 = std::min(r.right(), o.right()), y1 = std::min(r.bottom(), o.bottom());
                r = Rect{x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
            }
            ctx.clips.push_back(r);
            ctx.renderer.setClip(r);
            c->render(ctx, world * c->localMatrix(), a * c->alpha);
            ctx.clips.pop_back();
            if (ctx.clips.empty())
                ctx.renderer.clearClip();
            else
                ctx.renderer.setClip(ctx.clips.back());
        } else {
            c->render(ctx, world * c->localMatrix(), a * c->alpha);
        }
    }
}

bool DisplayObjectContainer::hitLocal(double lx, double ly) const {
    if (const Graphics* g = ownGraphics(); g && g->hitTest(lx, ly)) return true;
    for (auto& c : children_) {
        if (!c->visible) continue;
        Point p = c->localMatrix().inverted().apply(lx, ly);
        if (c->hitLocal(p.x, p.y)) return true;
    }
    return false;
}

}  // namespace korvel
