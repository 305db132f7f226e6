// The same busy stage as stage_draw, drawn through SDL's accelerated renderer
// on a hidden window (OpenGL; llvmpipe where there is no GPU), which is what
// the game uses in a window. The software renderer of stage_draw is the one
// picture checks use; this measures the path a player sees.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/text/TextSystem.h"

using namespace korvel;

namespace {

void BM_StageUpdateAndDrawAccelerated(benchmark::State& state) {
    if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    SDL_Window* win = SDL_CreateWindow("bench", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
    SDL_Renderer* sdl = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!sdl) {
        state.SkipWithError("no accelerated renderer");
        if (win) SDL_DestroyWindow(win);
        return;
    }
    {
        Runtime rt{std::make_shared<VirtualClock>()};
        installTextEngine();
        std::vector<std::shared_ptr<Shape>> shapes;
        const std::uint32_t palette[] = {0xe86a6a, 0x7bd389, 0x5d7cb8, 0xffd36e, 0xb58de0};
        for (int i = 0; i < 200; ++i) {
            auto s = std::make_shared<Shape>();
            s->graphics.lineStyle(2, 0x27324a);
            s->graphics.beginFill(palette[i % 5], i % 3 == 0 ? 0.8 : 1.0);
            if (i % 2)
                s->graphics.drawRoundRect(-20, -12, 40, 24, 10);
            else
                s->graphics.drawCircle(0, 0, 14);
            s->x = 20 + (i % 12) * 44;
            s->y = 20 + (i / 12) * 50;
            rt.stage().addChild(s);
            shapes.push_back(s);
        }
        for (int i = 0; i < 20; ++i) {
            auto t = std::make_shared<TextField>();
            t->defaultTextFormat.size = 22;
            t->defaultTextFormat.color = 0xffffff;
            t->setBox(240, 32);
            t->setText("Level " + std::to_string(i + 1) + " - tap to play");
            t->x = 20 + (i % 2) * 270;
            t->y = 860 - (i / 2) * 36;
            rt.stage().addChild(t);
        }
        rt.stage().addEventListener(Event::ENTER_FRAME, [&](Event&) {
            double f = static_cast<double>(rt.frameCount());
            for (std::size_t i = 0; i < shapes.size(); ++i) {
                shapes[i]->rotation = std::fmod(f * 3 + i * 7, 360);
                shapes[i]->x = 20 + (i % 12) * 44 + 6 * std::sin(f * 0.05 + i);
            }
        });
        SdlRenderer renderer(sdl, false);
        for (auto _ : state) {
            rt.runFrames(1);
            rt.draw(renderer);
            SDL_RenderFlush(sdl);
        }
        // Make sure the GPU work is counted: read one pixel back at the end.
        SDL_Rect px{0, 0, 1, 1};
        std::uint32_t v = 0;
        SDL_RenderReadPixels(sdl, &px, SDL_PIXELFORMAT_RGBA32, &v, 4);
        benchmark::DoNotOptimize(v);
        state.counters["textures"] = renderer.cachedTextures();
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(win);
}
BENCHMARK(BM_StageUpdateAndDrawAccelerated)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
