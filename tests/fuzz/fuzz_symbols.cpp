// Symbol files: loading either refuses with SymbolError or gives classes
// that can be made and played without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/display/DisplayObject.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/symbols/SymbolLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string xml(reinterpret_cast<const char*>(data), size);
    korvel::SymbolLibrary lib;
    lib.setAssetRoot("/nonexistent");
    try {
        lib.loadText(xml, "fuzz.xml");
    } catch (const korvel::SymbolError&) {
        return 0;
    }
    for (const std::string& cls : lib.classNames()) {
        auto clip = lib.create(cls);
        if (!clip) continue;
        clip->play();
        for (int i = 0; i < 4; ++i) clip->advanceTimeline();
        clip->gotoAndStop(clip->totalFrames());
        clip->currentLabel();
        clip->getBounds(nullptr);
        // Drawn too, at two scales: meshes, rasters and clips of odd data.
        // (Small inputs only: rasterising whole shipped files is slow under the sanitizers.)
        static auto renderer = korvel::SdlRenderer::offscreen(64, 64);
        if (!renderer || size > 8192) continue;
        for (double s : {1.0, 0.3}) {
            renderer->beginFrame(0);
            korvel::RenderContext ctx{*renderer, {}, {}};
            clip->render(ctx, korvel::Matrix::fromTransform(32, 32, 0, s, s), 1.0);
            renderer->endFrame();
        }
    }
    return 0;
}
