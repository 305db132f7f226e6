// The frame cost of real play: the last shipped level opened through the
// document object, its solution placed, Play pressed, and then each frame of
// the run updated (timers, physics step, pose copy) and drawn on the
// offscreen software renderer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "../tests/app/levels_solutions.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/text/TextSystem.h"

namespace {

struct LevelRun {
    std::filesystem::path scratch;
    std::unique_ptr<levels::LevelReplay> replay;
    int level;

    LevelRun() {
        scratch = std::filesystem::temp_directory_path() / "korvel-bench-level";
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
        replay = std::make_unique<levels::LevelReplay>(KORVEL_DATA_DIR, scratch, 160,
                                                       [] { korvel::installTextEngine(); });
        level = static_cast<int>(levels::kSolutions.size()) - 1;
        restart();
    }
    ~LevelRun() {
        replay.reset();
        std::filesystem::remove_all(scratch);
    }
    void restart() {
        replay->open(level);
        const auto& poses = levels::kSolutions[level];
        for (std::size_t i = 0; i < poses.size(); ++i) replay->place(i, poses[i]);
        replay->pressPlay();
    }
    void frame() {
        if (!replay->running() || replay->won()) restart();
        replay->rt.runFrames(1);
    }
};

// Mean wall time of an empty window's frame on the software renderer, in µs.
double emptyWindowUs() {
    auto renderer = korvel::SdlRenderer::offscreen(540, 960);
    if (!renderer) return 0;
    constexpr int kFrames = 300;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        renderer->beginFrame(0x000000);
        renderer->endFrame();
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
               .count() /
           kFrames;
}

void BM_LevelFrameUpdate(benchmark::State& state) {
    LevelRun run;
    for (auto _ : state) run.frame();
}
BENCHMARK(BM_LevelFrameUpdate)->Unit(benchmark::kMicrosecond);

void BM_LevelFrameUpdateAndDraw(benchmark::State& state) {
    LevelRun run;
    auto renderer = korvel::SdlRenderer::offscreen(540, 960);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    const double empty = emptyWindowUs();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        run.frame();
        run.replay->rt.draw(*renderer);
    }
    const double frame =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
        static_cast<double>(state.iterations());
    // The same run's empty window, and the frame as a multiple of it (at most 2).
    state.counters["empty_us"] = empty;
    state.counters["x_empty"] = empty > 0 ? frame / empty : 0;
}
BENCHMARK(BM_LevelFrameUpdateAndDraw)->Unit(benchmark::kMicrosecond);

// An empty window of the same size on the same renderer, cleared and
// presented each frame: what a frame of the level is measured against.
void BM_EmptyWindowFrame(benchmark::State& state) {
    auto renderer = korvel::SdlRenderer::offscreen(540, 960);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    for (auto _ : state) {
        renderer->beginFrame(0x000000);
        renderer->endFrame();
    }
}
BENCHMARK(BM_EmptyWindowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
