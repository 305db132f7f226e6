#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/display/Renderer.h"
#include "platform/display/TextField.h"

namespace korvel {

Stage::Stage(double w, double h) : width_(w), height_(h), overlay_(std::make_shared<Sprite>()) {
    name = "stage";
    overlay_->name = "overlay";
    overlay_->parent_ = this;
}

Stage::~Stage() {
    overlay_->parent_ = nullptr;
}

void Stage::setSize(double w, double h) {
    width_ = w;
    height_ = h;
    Event e(Event::RESIZE);
    dispatchEvent(e);
}

Rect Stage::contentBounds() const {
    return Rect{0, 0, width_, height_};
}

namespace {

// The pointer target within o at a stage point, or nullptr. An object that
// refuses touches (mouseEnabled off) lets them through to what lies below it,
// though its children may still take them; with mouseChildren off, the
// container takes every touch that lands on its children.
DisplayObject* findTarget(DisplayObject* o, const Matrix& parentWorld, double sx, double sy) {
    if (!o->visible) return nullptr;
    Matrix world = parentWorld * o->localMatrix();
    auto* c = dynamic_cast<DisplayObjectContainer*>(o);
    if (!c) {
        // Plain shapes and bitmaps are found through their container (see below).
        if (!dynamic_cast<TextField*>(o) || !o->mouseEnabled) return nullptr;
        Point l = world.inverted().apply(sx, sy);
        return o->hitLocal(l.x, l.y) ? o : nullptr;
    }
    const auto& kids = c->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        DisplayObject* kid = it->get();
        if (!kid->visible) continue;
        if (!c->mouseChildren) {
            Point l = (world * kid->localMatrix()).inverted().apply(sx, sy);
            if (kid->hitLocal(l.x, l.y)) {
                if (c->mouseEnabled) return c;
                continue;
            }
            continue;
        }
        if (dynamic_cast<DisplayObjectContainer*>(kid)) {
            if (DisplayObject* t = findTarget(kid, world, sx, sy)) return t;
            continue;
        }
        if (DisplayObject* t = findTarget(kid, world, sx, sy)) return t;
        // A hit on drawn content that is not interactive itself belongs to the container.
        Point l = (world * kid->localMatrix()).inverted().apply(sx, sy);
        if (c->mouseEnabled && kid->hitLocal(l.x, l.y)) return c;
    }
    if (const Graphics* g = c->ownGraphics(); g && !g->empty() && c->mouseEnabled) {
        Point l = world.inverted().apply(sx, sy);
        if (g->hitTest(l.x, l.y)) return c;
    }
    return nullptr;
}

}  // namespace

DisplayObject* Stage::targetAt(double sx, double sy) {
    DisplayObject* target = findTarget(overlay_.get(), Matrix{}, sx, sy);
    if (target == overlay_.get()) target = nullptr;
    const auto kids = children_;
    for (auto it = kids.rbegin(); it != kids.rend() && !target; ++it)
        target = findTarget(it->get(), Matrix{}, sx, sy);
    return target ? target : this;
}

void Stage::sendMouse(const char* type, DisplayObject* target, double sx, double sy) {
    MouseEvent e(type, sx, sy);
    Point l = target->globalToLocal(Point{sx, sy});
    e.localX = l.x;
    e.localY = l.y;
    e.displayTarget = target;
    DisplayObjectPtr keep = target->shared_from_this();
    target->dispatchEvent(e);
}

void Stage::pointerDown(double sx, double sy) {
    mouseX_ = sx;
    mouseY_ = sy;
    DisplayObject* t = targetAt(sx, sy);
    pressed_ = t->shared_from_this();
    sendMouse(MouseEvent::MOUSE_DOWN, t, sx, sy);
}

void Stage::pointerMove(double sx, double sy) {
    mouseX_ = sx;
    mouseY_ = sy;
    sendMouse(MouseEvent::MOUSE_MOVE, targetAt(sx, sy), sx, sy);
}

void Stage::pointerUp(double sx, double sy) {
    mouseX_ = sx;
    mouseY_ = sy;
    DisplayObject* t = targetAt(sx, sy);
    DisplayObjectPtr keep = t->shared_from_this();
    sendMouse(MouseEvent::MOUSE_UP, t, sx, sy);
    // A click needs the release over the object that was pressed (or one inside it).
    auto pressed = pressed_.lock();
    pressed_.reset();
    if (!pressed) return;
    for (DisplayObject* o = t; o; o = o->parent()) {
        if (o == pressed.get()) {
            if (pressed->onStage()) sendMouse(MouseEvent::CLICK, pressed.get(), sx, sy);
            return;
        }
    }
}

void Stage::sendKey(const char* type, int keyCode) {
    KeyboardEvent e(type, keyCode);
    auto f = focus.lock();
    if (f && f->onStage())
        f->dispatchEvent(e);
    else
        dispatchEvent(e);
}

void Stage::keyDown(int keyCode) {
    sendKey(KeyboardEvent::KEY_DOWN, keyCode);
}
void Stage::keyUp(int keyCode) {
    sendKey(KeyboardEvent::KEY_UP, keyCode);
}

namespace {

// A whole-pixel box on the stage: [x0, x1) by [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : 1ll * (x1 - x0) * (y1 - y0); }
    bool meets(const PixelBox& o) const {
        return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
    }
    bool overlaps(const PixelBox& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    PixelBox joined(const PixelBox& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    Rect rect() const { return Rect{double(x0), double(y0), double(x1 - x0), double(y1 - y0)}; }
};

// Word-wise mixing: frames carry thousands of vertices, and each is hashed
// every frame.
struct Hasher {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    void word(std::uint64_t w) {
        h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    void bytes(const void* data, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, b + i, 8);
            word(w);
        }
        std::uint64_t tail = n;
        for (; i < n; ++i) tail = (tail << 8) | b[i];
        word(tail);
    }
};

// The draws of one frame, kept so that the frame can be compared with the one
// shown before, drawn without what is covered, and, on a renderer that keeps
// its picture, drawn only where it differs from that one.
struct FrameRecorder : Renderer {
    struct Draw {
        std::size_t firstVertex, vertexCount, firstIndex, indexCount;
        const Image* texture;
        std::uint64_t textureId;
        std::uint32_t textureVersion;
        Rect clip;  // width < 0: none
        Rect cover{0, 0, -1, -1};
        Rect extent;  // where its vertices reach, within its clip (set by cullCovered)
        bool skipped = false;
    };
    // What one shown draw put on the screen: its content and where.
    struct Key {
        std::uint64_t sig;
        PixelBox box;
    };
    Renderer* target = nullptr;
    std::uint32_t background = 0;
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    std::vector<Draw> draws;
    Rect clip{0, 0, -1, -1};
    PixelBox stageBox;
    // The shown draws of this frame (keys[i] for draws[keyDraw[i]]) and of
    // the frame on the screen now.
    std::vector<Key> keys, shownKeys;
    std::vector<std::size_t> keyDraw;
    std::uint32_t shownBackground = 0;
    PixelBox shownStage;

    void beginFrame(std::uint32_t rgb) override {
        background = rgb;
        vertices.clear();
        indices.clear();
        draws.clear();
        clip = Rect{0, 0, -1, -1};
    }
    void drawTriangles(const Vertex* v, int count, const int* idx, int indexCount,
                       const Image* texture) override {
        if (count <= 0) return;
        Draw d{vertices.size(),
               static_cast<std::size_t>(count),
               indices.size(),
               idx ? static_cast<std::size_t>(std::max(indexCount, 0)) : 0,
               texture,
               texture ? texture->id : 0,
               texture ? texture->version : 0,
               clip};
        vertices.insert(vertices.end(), v, v + count);
        if (idx) indices.insert(indices.end(), idx, idx + std::max(indexCount, 0));
        draws.push_back(d);
    }
    void setClip(const Rect& r) override {
        clip = r.width < 0 || r.height < 0 ? Rect{0, 0, -1, -1} : r;
    }
    void clearClip() override { clip = Rect{0, 0, -1, -1}; }
    void endFrame() override {}
    ImagePtr readPixels() override { return nullptr; }
    bool smoothTextures() const override { return target->smoothTextures(); }
    void markOpaque(const Rect& r) override {
        if (draws.empty()) return;
        draws.back().cover = clipped(r, draws.back().clip);
    }

    static Rect clipped(const Rect& r, const Rect& c) {
        if (c.width < 0) return r;
        double x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
        double x1 = std::min(r.right(), c.right()), y1 = std::min(r.bottom(), c.bottom());
        return Rect{x0, y0, x1 - x0, y1 - y0};
    }
    Rect extentOf(const Draw& d) const {
        BoundsBuilder bb;
        for (std::size_t i = 0; i < d.vertexCount; ++i) {
            const Vertex& v = vertices[d.firstVertex + i];
            bb.add(v.x, v.y);
        }
        return clipped(bb.rect(), d.clip);
    }

    // Notes each draw's extent and marks the draws that lie wholly under an
    // opaque draw above them.
    void cullCovered() {
        std::vector<Rect> covers;
        for (auto it = draws.rbegin(); it != draws.rend(); ++it) {
            const Rect e = it->extent = extentOf(*it);
            if (e.width > 0 && e.height > 0) {
                for (const Rect& c : covers) {
                    if (e.x >= c.x && e.y >= c.y && e.right() <= c.right() &&
                        e.bottom() <= c.bottom()) {
                        it->skipped = true;
                        break;
                    }
                }
            }
            if (!it->skipped && it->cover.width > 0 && it->cover.height > 0 && covers.size() < 16)
                covers.push_back(it->cover);
        }
    }

    // The pixels a draw may touch: its extent rounded out, with a pixel of
    // room, within the stage; the whole stage when the extent is no number.
    PixelBox boxOf(const Draw& d) const {
        const Rect& e = d.extent;
        if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.width) ||
            !std::isfinite(e.height))
            return stageBox;
        if (e.width <= 0 || e.height <= 0) return {};
        auto lo = [](double v, int min) {
            return static_cast<int>(std::clamp(std::floor(v) - 1, double(min), 1e9));
        };
        auto hi = [](double v, int max) {
            return static_cast<int>(std::clamp(std::ceil(v) + 1, -1e9, double(max)));
        };
        PixelBox b{lo(e.x, stageBox.x0), lo(e.y, stageBox.y0), hi(e.right(), stageBox.x1),
                   hi(e.bottom(), stageBox.y1)};
        return b.empty() ? PixelBox{} : b;
    }

    // Keys of the draws that show, and a digest of the whole frame.
    std::uint64_t summarise() {
        keys.clear();
        keyDraw.clear();
        Hasher frame;
        frame.word(background);
        for (std::size_t i = 0; i < draws.size(); ++i) {
            const Draw& d = draws[i];
            if (d.skipped) continue;
            PixelBox box = boxOf(d);
            if (box.empty()) continue;  // nothing of it reaches the screen
            Hasher h;
            h.word(d.textureId);
            h.word(d.textureVersion);
            h.bytes(&d.clip, sizeof d.clip);
            h.bytes(&vertices[d.firstVertex], d.vertexCount * sizeof(Vertex));
            if (d.indexCount) h.bytes(&indices[d.firstIndex], d.indexCount * sizeof(int));
            keys.push_back({h.h, box});
            keyDraw.push_back(i);
            frame.word(h.h);
        }
        return frame.h;
    }

    // Where this frame differs from the shown one. The draws both frames
    // share in the same order (a common subsequence of the two) put the same
    // pixels wherever no other draw of either frame reaches; so the boxes of
    // the draws outside that subsequence cover every pixel that may change.
    std::vector<PixelBox> damage() const {
        const std::vector<Key>& a = shownKeys;
        const std::vector<Key>& b = keys;
        auto sorted = [](const std::vector<Key>& k) {
            std::vector<std::pair<std::uint64_t, std::size_t>> s(k.size());
            for (std::size_t i = 0; i < k.size(); ++i) s[i] = {k[i].sig, i};
            std::sort(s.begin(), s.end());
            return s;
        };
        const auto sa = sorted(a), sb = sorted(b);
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        // Distance from `from` to the next draw of content sig in s, or kNone.
        auto ahead = [](const std::vector<std::pair<std::uint64_t, std::size_t>>& s,
                        std::uint64_t sig, std::size_t from) {
            auto it = std::lower_bound(s.begin(), s.end(), std::make_pair(sig, from));
            return it != s.end() && it->first == sig ? it->second - from : kNone;
        };
        std::vector<PixelBox> boxes;
        std::size_t i = 0, j = 0;
        while (i < a.size() && j < b.size()) {
            if (a[i].sig == b[j].sig) {
                ++i;
                ++j;
                continue;
            }
            const std::size_t da = ahead(sa, b[j].sig, i), db = ahead(sb, a[i].sig, j);
            if (da == kNone && db == kNone) {
                boxes.push_back(a[i++].box);
                boxes.push_back(b[j++].box);
            } else if (da <= db) {
                for (std::size_t k = 0; k < da; ++k) boxes.push_back(a[i++].box);
            } else {
                for (std::size_t k = 0; k < db; ++k) boxes.push_back(b[j++].box);
            }
        }
        for (; i < a.size(); ++i) boxes.push_back(a[i].box);
        for (; j < b.size(); ++j) boxes.push_back(b[j].box);
        return merged(boxes);
    }

    // Few boxes, none overlapping another: each costs a pass over the draws.
    static std::vector<PixelBox> merged(const std::vector<PixelBox>& boxes) {
        constexpr std::size_t kMaxBoxes = 8;
        std::vector<PixelBox> out;
        // Adds b, absorbing every box it meets or nearly meets: neighbours
        // and near misses are cheaper drawn as one.
        auto add = [&out](PixelBox b) {
            for (std::size_t k = 0; k < out.size();) {
                const PixelBox u = out[k].joined(b);
                if (out[k].meets(b) || u.area() <= out[k].area() + b.area() + 4096) {
                    b = u;
                    out.erase(out.begin() + static_cast<std::ptrdiff_t>(k));
                    k = 0;
                } else {
                    ++k;
                }
            }
            out.push_back(b);
        };
        for (const PixelBox& b : boxes)
            if (!b.empty()) add(b);
        while (out.size() > kMaxBoxes) {
            // Join the pair that grows least.
            std::size_t bi = 0, bj = 1;
            long long best = -1;
            for (std::size_t p = 0; p < out.size(); ++p)
                for (std::size_t q = p + 1; q < out.size(); ++q) {
                    long long grow = out[p].joined(out[q]).area() - out[p].area() - out[q].area();
                    if (best < 0 || grow < best) {
                        best = grow;
                        bi = p;
                        bj = q;
                    }
                }
            const PixelBox joined = out[bi].joined(out[bj]);
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(bj));
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(bi));
            add(joined);  // it may now meet a third box
        }
        return out;
    }

    void drawOne(Renderer& r, const Draw& d) const {
        r.drawTriangles(&vertices[d.firstVertex], static_cast<int>(d.vertexCount),
                        d.indexCount ? &indices[d.firstIndex] : nullptr,
                        static_cast<int>(d.indexCount), d.texture);
    }

    void replay(Renderer& r) const {
        r.beginFrame(background);
        Rect current{0, 0, -1, -1};
        for (const Draw& d : draws) {
            if (d.skipped) continue;
            if (d.clip.x != current.x || d.clip.y != current.y || d.clip.width != current.width ||
                d.clip.height != current.height) {
                current = d.clip;
                if (current.width < 0)
                    r.clearClip();
                else
                    r.setClip(current);
            }
            drawOne(r, d);
        }
        if (current.width >= 0) r.clearClip();
        r.endFrame();
    }

    // Draws the frame over the shown one, only inside the given boxes: each
    // box is filled with the background and every draw reaching into it is
    // drawn again, clipped to it.
    void replayOver(Renderer& r, const std::vector<PixelBox>& boxes) const {
        r.continueFrame();
        const auto red = static_cast<std::uint8_t>(background >> 16),
                   green = static_cast<std::uint8_t>(background >> 8),
                   blue = static_cast<std::uint8_t>(background);
        for (const PixelBox& box : boxes) {
            const Rect area = box.rect();
            // What lies under the topmost draw that covers the whole box
            // opaquely does not show there; nor does the background.
            std::size_t first = 0;
            for (std::size_t k = keys.size(); k-- > 0;) {
                const Rect& c = draws[keyDraw[k]].cover;
                if (c.width > 0 && c.height > 0 && c.x <= box.x0 && c.y <= box.y0 &&
                    c.right() >= box.x1 && c.bottom() >= box.y1) {
                    first = k + 1;
                    break;
                }
            }
            r.setClip(area);
            const float x0 = float(box.x0), y0 = float(box.y0), x1 = float(box.x1),
                        y1 = float(box.y1);
            const Vertex fill[4] = {{x0, y0, red, green, blue, 255, 0, 0},
                                    {x1, y0, red, green, blue, 255, 0, 0},
                                    {x1, y1, red, green, blue, 255, 0, 0},
                                    {x0, y1, red, green, blue, 255, 0, 0}};
            const int quad[6] = {0, 1, 2, 0, 2, 3};
            if (first == 0) r.drawTriangles(fill, 4, quad, 6, nullptr);
            for (std::size_t k = first == 0 ? 0 : first - 1; k < keys.size(); ++k) {
                if (!keys[k].box.overlaps(box)) continue;
                const Draw& d = draws[keyDraw[k]];
                if (d.clip.width >= 0) {
                    const Rect c = clipped(d.clip, area);
                    if (c.width <= 0 || c.height <= 0) continue;
                    r.setClip(c);
                } else {
                    r.setClip(area);
                }
                drawOne(r, d);
            }
        }
        r.clearClip();
        r.endFrame();
    }
};

}  // namespace

bool Stage::draw(Renderer& r) {
    if (!recording_) recording_ = std::make_shared<FrameRecorder>();
    auto& rec = *static_cast<FrameRecorder*>(recording_.get());
    rec.target = &r;
    rec.stageBox =
        PixelBox{0, 0, static_cast<int>(std::ceil(width_)), static_cast<int>(std::ceil(height_))};
    rec.beginFrame(color);
    RenderContext ctx{rec, std::move(scratch_), {}};
    render(ctx, Matrix{}, 1.0);
    if (overlay_->visible) overlay_->render(ctx, Matrix{}, 1.0);
    scratch_ = std::move(ctx.scratch);
    rec.cullCovered();
    const std::uint64_t digest = rec.summarise();
    const bool sameScreen = !redrawNeeded_ && shownOn_ == r.serial();
    if (sameScreen && shownDigest_ == digest) return false;
    bool whole = !sameScreen || !r.keepsFrame() || rec.shownBackground != rec.background ||
                 rec.shownStage.x1 != rec.stageBox.x1 || rec.shownStage.y1 != rec.stageBox.y1;
    std::vector<PixelBox> boxes;
    if (!whole) {
        boxes = rec.damage();
        long long area = 0;
        for (const PixelBox& b : boxes) area += b.area();
        // Mostly new: one clear and one pass are cheaper than boxes.
        whole = area * 10 > rec.stageBox.area() * 6;
    }
    if (whole)
        rec.replay(r);
    else
        rec.replayOver(r, boxes);
    std::swap(rec.shownKeys, rec.keys);
    rec.shownBackground = rec.background;
    rec.shownStage = rec.stageBox;
    redrawNeeded_ = false;
    shownOn_ = r.serial();
    shownDigest_ = digest;
    return true;
}

}  // namespace korvel
