// Frame by frame cost of real screens against an empty window: the game made
// through the document object on the virtual clock, its menu shown still,
// then the last shipped level opened, solved and run to its win and the 3 s
// of fireworks after it. Each frame is updated and drawn on the offscreen
// software renderer at 540 x 960; the empty window is the same renderer
// cleared and presented each frame. Prints wall and CPU time per frame and
// the ratios. With an argument (empty, menu or fireworks) it runs that part
// alone, for scripts/measure-memory; with "pictures DIR" it also saves the
// frame shown halfway through the run and through the fireworks, each beside
// a whole frame drawn afresh, to look at.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "../tests/app/levels_solutions.h"
#include "platform/display/Graphics.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/StageCapture.h"
#include "platform/text/TextSystem.h"

namespace {

struct Cost {
    double wallMs = 0, cpuMs = 0;
};

double cpuNowMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class F>
Cost timed(F&& f) {
    auto w0 = std::chrono::steady_clock::now();
    double c0 = cpuNowMs();
    f();
    return Cost{
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count(),
        cpuNowMs() - c0};
}

Cost mean(const std::vector<Cost>& v, std::size_t from = 0) {
    Cost m;
    if (v.size() <= from) return m;
    for (std::size_t i = from; i < v.size(); ++i) {
        m.wallMs += v[i].wallMs;
        m.cpuMs += v[i].cpuMs;
    }
    m.wallMs /= static_cast<double>(v.size() - from);
    m.cpuMs /= static_cast<double>(v.size() - from);
    return m;
}

void print(const char* what, const Cost& c) {
    std::printf("%-34s %8.3f ms wall %8.3f ms cpu\n", what, c.wallMs, c.cpuMs);
}

Cost emptyWindow(korvel::Renderer& r, int frames) {
    std::vector<Cost> v;
    for (int i = 0; i < frames; ++i)
        v.push_back(timed([&] {
            r.beginFrame(0x000000);
            r.endFrame();
        }));
    return mean(v, 1);
}

struct Game {
    std::filesystem::path scratch;
    std::unique_ptr<levels::LevelReplay> replay;
    Game() {
        scratch = std::filesystem::temp_directory_path() /
                  ("korvel-bench-screens-" + std::to_string(::getpid()));
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
        replay = std::make_unique<levels::LevelReplay>(KORVEL_DATA_DIR, scratch, 160,
                                                       [] { korvel::installTextEngine(); });
    }
    ~Game() {
        replay.reset();
        std::filesystem::remove_all(scratch);
    }
    std::vector<Cost> frames(korvel::Renderer& r, int n) {
        std::vector<Cost> v;
        for (int i = 0; i < n; ++i)
            v.push_back(timed([&] {
                Cost u = timed([&] { replay->rt.runFrames(1); });
                updateMs += u.wallMs;
                replay->rt.draw(r);
            }));
        return v;
    }
    double updateMs = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    const std::string picturesDir = only == "pictures" && argc > 2 ? argv[2] : "";
    auto renderer = korvel::SdlRenderer::offscreen(540, 960);
    if (!renderer) {
        std::fprintf(stderr, "no offscreen renderer\n");
        return 1;
    }
    Cost empty = emptyWindow(*renderer, 300);
    if (only == "empty") return 0;
    print("empty window, a frame", empty);

    Game game;
    auto& app = game.replay->app;
    if (app->MainMenu) app->MainMenu->visible = true;
    // The start-up's loading look comes first; the menu's frames count from
    // the first one that shows its grid.
    auto menuShown = [&] {
        const auto& m = app->MainMenu;
        return m && m->onStage() && m->Loading && !m->Loading->parent();
    };
    int startFrames = 0;
    std::vector<Cost> menu;
    std::uint64_t made0 = korvel::Graphics::picturesMade(), madeByFrame2 = 0;
    for (int i = 0; i < 1200 && menu.size() < 120; ++i) {
        const std::uint64_t before = korvel::Graphics::picturesMade();
        Cost c = game.frames(*renderer, 1)[0];
        if (menu.empty() && !menuShown()) {
            ++startFrames;
            continue;
        }
        if (menu.empty()) made0 = before;
        menu.push_back(c);
        if (menu.size() == 2) madeByFrame2 = korvel::Graphics::picturesMade();
    }
    if (only == "menu") return 0;
    if (menu.size() < 120) {
        std::fprintf(stderr, "the menu did not show\n");
        return 1;
    }
    std::printf("start-up: %d frames until the menu shows\n", startFrames);
    std::printf("menu: %llu pictures made\n",
                static_cast<unsigned long long>(korvel::Graphics::picturesMade() - made0));
    // Steady by the third frame: the menu's pictures are all made by then.
    std::printf("menu: %llu of them after frame 2\n",
                static_cast<unsigned long long>(korvel::Graphics::picturesMade() - madeByFrame2));
    for (int i = 0; i < 4; ++i) {
        std::string label = "menu frame " + std::to_string(i + 1);
        print(label.c_str(), menu[i]);
    }
    Cost menuLater = mean(menu, 3);
    print("menu frames 4 to 120, mean", menuLater);

    if (app->MainMenu) app->MainMenu->visible = false;
    const int level = static_cast<int>(levels::kSolutions.size()) - 1;
    game.replay->open(level);
    const auto& poses = levels::kSolutions[level];
    for (std::size_t i = 0; i < poses.size(); ++i) game.replay->place(i, poses[i]);
    game.replay->pressPlay();
    auto save = [&](const std::string& name) {
        if (picturesDir.empty()) return;
        auto shown = renderer->readPixels();
        auto whole = korvel::renderStage(game.replay->rt);
        if (!shown || !whole) return;
        korvel::savePng(*shown, picturesDir + "/" + name + "-shown.png");
        korvel::savePng(*whole, picturesDir + "/" + name + "-whole.png");
        std::printf("%s: the frame shown equals a whole frame drawn afresh: %s\n", name.c_str(),
                    shown->pixels == whole->pixels ? "yes" : "NO");
        game.replay->rt.stage().invalidate();
        game.replay->rt.draw(*renderer);
        if (auto again = renderer->readPixels())
            korvel::savePng(*again, picturesDir + "/" + name + "-again.png");
    };
    std::vector<Cost> run;
    for (int i = 0; i < 3000 && game.replay->running() && !game.replay->won(); ++i) {
        auto one = game.frames(*renderer, 1);
        run.push_back(one[0]);
        if (i == 150) save("run");
    }
    const bool won = game.replay->won();
    const std::uint64_t madeBeforeFireworks = korvel::Graphics::picturesMade();
    const double updateBefore = game.updateMs;
    auto fireworks = game.frames(*renderer, 90);
    save("fireworks");
    for (const Cost& c : game.frames(*renderer, 90)) fireworks.push_back(c);
    const double fireworksUpdate = (game.updateMs - updateBefore) / 180;
    const std::uint64_t fireworksPictures = korvel::Graphics::picturesMade() - madeBeforeFireworks;
    if (only == "fireworks") return 0;
    std::printf("level %d: %zu frames of run, %s\n", level + 1, run.size(),
                won ? "won" : "NOT WON");
    Cost runMean = mean(run), fwMean = mean(fireworks);
    print("level run, mean", runMean);
    print("3 s after the win (fireworks), mean", fwMean);
    std::printf("fireworks: update %.3f ms of each frame\n", fireworksUpdate);
    std::printf("fireworks: %llu pictures made\n",
                static_cast<unsigned long long>(fireworksPictures));

    auto ratio = [](const char* what, double v, double limit) {
        std::printf("%-52s %7.3f  (at most %.2f: %s)\n", what, v, limit, v <= limit ? "yes" : "NO");
    };
    ratio("menu frame 2 / frame 1 (wall)", menu[1].wallMs / menu[0].wallMs, 0.2);
    ratio("menu frame 3 / mean of frames 4 to 120 (wall)", menu[2].wallMs / menuLater.wallMs, 1.5);
    ratio("still menu later frames / empty window (cpu)", menuLater.cpuMs / empty.cpuMs, 1.5);
    ratio("level run / empty window (wall)", runMean.wallMs / empty.wallMs, 2);
    ratio("fireworks / empty window (wall)", fwMean.wallMs / empty.wallMs, 3);
    return 0;
}
