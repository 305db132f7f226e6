#pragma once
#include <cstdint>
#include <memory>

#include "platform/display/Renderer.h"

struct SDL_Renderer;

namespace korvel {

// The display tree's renderer on SDL2's 2D renderer (SDL_RenderGeometry).
// Textures are made once per Image and re-uploaded when its version moves;
// a texture not drawn for a while is let go. Blending is straight alpha.
class SdlRenderer : public Renderer {
  public:
    // Draws through an existing SDL renderer (not owned); present: show the
    // frame at endFrame (window renderers).
    SdlRenderer(SDL_Renderer* renderer, bool present);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // A software renderer on a w x h surface of its own: needs no display
    // and gives the same pixels on every machine.
    static std::unique_ptr<SdlRenderer> offscreen(int w, int h);

    void beginFrame(std::uint32_t backgroundRgb) override;
    void drawTriangles(const Vertex* vertices, int count, const int* indices, int indexCount,
                       const Image* texture) override;
    void setClip(const Rect& r) override;
    void clearClip() override;
    void endFrame() override;
    ImagePtr readPixels() override;
    bool smoothTextures() const override;
    // SDL's software renderer draws into a surface that stays as it was
    // between frames; other renderers' back buffers are undefined after a
    // present.
    bool keepsFrame() const override;
    void continueFrame() override;

    // Textures held now (for tests of the cache).
    int cachedTextures() const;
    // Frames a texture may go undrawn before it is freed.
    static constexpr int kEvictAfterFrames = 120;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvel
