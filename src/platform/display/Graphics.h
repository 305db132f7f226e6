#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/Geometry.h"
#include "platform/display/Image.h"
#include "platform/display/Renderer.h"

struct _cairo;  // cairo_t, for the painting shared by the two kinds of picture

namespace korvel {

struct GradientStop {
    double ratio;  // 0..1
    std::uint32_t rgb;
    double alpha;
};

struct Gradient {
    enum class Kind { Linear, Radial } kind = Kind::Linear;
    std::vector<GradientStop> stops;
    double angleDeg = 90;  // linear: direction of increasing ratio (90 = downwards)
};

// Vector drawing of one object, in its own coordinates. Paths are filled
// with the fill active when they were drawn and stroked with the line style.
// The drawing is drawn from pictures (see rasterAt), or, where a picture
// would not land well on the renderer, as an anti-aliased triangle mesh that
// is built once and reused until it changes. A fill or stroke whose alpha
// rounds to nothing is left out of both, though it still counts for bounds
// and hit tests.
class Graphics {
  public:
    Graphics() = default;
    Graphics(const Graphics&) = default;
    Graphics(Graphics&&) = default;
    Graphics& operator=(const Graphics&) = default;
    Graphics& operator=(Graphics&&) = default;
    // Hands its picture to the cache's pictures kept for a while.
    ~Graphics();

    void clear();
    void beginFill(std::uint32_t rgb, double alpha = 1.0);
    void beginGradientFill(const Gradient& g);
    void endFill();
    void lineStyle(double thickness, std::uint32_t rgb = 0, double alpha = 1.0);
    void lineStyleNone();

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double cx, double cy, double x, double y);
    void drawRect(double x, double y, double w, double h);
    void drawRoundRect(double x, double y, double w, double h, double ellipseW,
                       double ellipseH = -1);
    void drawCircle(double x, double y, double r);
    void drawEllipse(double x, double y, double w, double h);  // bounding box, as drawRect
    void drawPolygon(const std::vector<Point>& pts);

    bool empty() const { return paths_.empty(); }
    Rect bounds() const;                     // in own coordinates, strokes included
    bool hitTest(double x, double y) const;  // inside any filled path or stroke
    const std::vector<Vertex>& mesh() const;
    const std::vector<int>& meshIndices() const;
    std::uint32_t revision() const { return revision_; }

    // Nothing of the drawing shows: no path, or only ones whose colours
    // round to full transparency.
    bool invisible() const;
    // A digest of the drawing's content, hidden parts included; equal
    // drawings have equal keys, whichever object holds them. 0 when empty.
    std::uint64_t contentKey() const;
    // An axis-aligned local rectangle that the drawing covers with opaque
    // colour (its largest plain opaque rectangle), or an empty one.
    Rect opaqueRect() const;

    // The drawing rasterised at a scale. Pictures live in one cache for the
    // whole process, keyed by content and scale, so every object showing the
    // same drawing at the same scale shares one; a picture lasts while some
    // drawing still uses it.
    struct Raster {
        std::uint64_t key = 0;
        double scale = 0;
        double originX = 0, originY = 0;  // local point at the picture's top-left
        ImagePtr image;
    };
    // The picture at `scale`, made now if the cache has none; nullptr when
    // there is none (nothing shows, or too large).
    const Raster* rasterAt(double scale) const;
    // Pictures made since the process started (each one a rasterisation).
    static std::uint64_t picturesMade();

    // The drawing rasterised through the whole of `world`, turns and uneven
    // scales included, as a picture that lands pixel for pixel with its
    // top-left corner at stage pixel (x, y): for a renderer that samples the
    // nearest texel, which would make a turned picture jagged. The drawing
    // keeps the last one and makes it again only when the transform changes
    // (a whole-pixel move excepted). nullptr when nothing shows or it would
    // be too large.
    struct Placed {
        int x = 0, y = 0;
        ImagePtr image;
    };
    const Placed* rasterThrough(const Matrix& world) const;

  private:
    struct Fill {
        bool on = false;
        std::uint32_t rgb = 0;
        double alpha = 1;
        bool gradient = false;
        Gradient grad;
    };
    struct Stroke {
        bool on = false;
        double thickness = 1;
        std::uint32_t rgb = 0;
        double alpha = 1;
    };
    struct Path {
        std::vector<Point> pts;
        bool closed = false;
        Fill fill;
        Stroke stroke;
    };
    void startPath(double x, double y);
    void closeCurrent();
    void build() const;
    void paint(::_cairo* cr) const;  // the paths that show, through cr's transform
    // A w x h picture of the paths that show, drawn through m (own
    // coordinates to the picture's pixels); nullptr when too large.
    ImagePtr picture(double w, double h, const Matrix& m) const;

    std::vector<Path> paths_;
    Fill fill_;
    Stroke stroke_;
    bool open_ = false;  // a moveTo/lineTo path is being drawn
    std::uint32_t revision_ = 0;
    mutable bool dirty_ = true;
    mutable std::vector<Vertex> mesh_;
    mutable std::vector<int> indices_;
    mutable Rect bounds_;
    mutable Rect drawnBounds_;  // of the parts that show
    mutable Rect opaque_;
    mutable std::uint64_t key_ = 0;
    mutable bool shows_ = false;
    mutable std::shared_ptr<Raster> raster_;
    // The last picture through a whole transform; a copy of the drawing
    // starts without one, as it will be placed elsewhere.
    struct Through {
        std::uint64_t key = 0;
        Matrix linear;                 // the transform with its whole-pixel offset taken out
        int offsetX = 0, offsetY = 0;  // the picture's corner from the whole-pixel origin
        Placed placed;
    };
    struct ThroughSlot {
        std::unique_ptr<Through> p;
        ThroughSlot() = default;
        ThroughSlot(const ThroughSlot&) {}
        ThroughSlot(ThroughSlot&&) = default;
        ThroughSlot& operator=(const ThroughSlot&) {
            p.reset();
            return *this;
        }
        ThroughSlot& operator=(ThroughSlot&&) = default;
    };
    mutable ThroughSlot through_;
};

}  // namespace korvel
