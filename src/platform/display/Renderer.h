#pragma once
#include <cstdint>
#include <vector>

#include "platform/display/Geometry.h"
#include "platform/display/Image.h"

namespace korvel {

struct Vertex {
    float x, y;
    std::uint8_t r, g, b, a;
    float u, v;
};

// What the display tree needs from a drawing backend. Vertices are in stage
// pixels; colours are straight alpha.
class Renderer {
  public:
    Renderer();
    virtual ~Renderer() = default;
    // Tells the renderer apart from any other, also one made later at the
    // same address: what a renderer shows is remembered per renderer.
    std::uint64_t serial() const { return serial_; }
    virtual void beginFrame(std::uint32_t backgroundRgb) = 0;
    virtual void drawTriangles(const Vertex* vertices, int count, const int* indices,
                               int indexCount, const Image* texture) = 0;
    // Limits drawing to a stage-space rectangle; an empty optional-like rect (width<0) clears.
    virtual void setClip(const Rect& r) = 0;
    virtual void clearClip() = 0;
    virtual void endFrame() = 0;
    // Reads the last drawn frame back (for screenshots).
    virtual ImagePtr readPixels() = 0;
    // Whether textures are filtered when drawn scaled or turned. A renderer
    // that samples the nearest texel gets vector drawings as triangles
    // whenever a picture of them would not land pixel for pixel.
    virtual bool smoothTextures() const { return true; }
    // The content of the last drawTriangles call covers r (stage space) with
    // opaque colour: whatever lies wholly under r need not be drawn.
    virtual void markOpaque(const Rect& r) {}
    // Whether the picture of the last frame is still there when the next one
    // begins, so that a frame may draw only what changed over it.
    virtual bool keepsFrame() const { return false; }
    // Begins a frame drawn over the last one, which stays as it was (only for
    // a renderer that keeps its frame).
    virtual void continueFrame() {}

  private:
    std::uint64_t serial_;
};

}  // namespace korvel
