#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/display/Renderer.h"
#include "platform/sdl/CommandLine.h"

namespace korvel {

class Runtime;

// The game's fixed-size portrait window and its input. Headless (asked for,
// or when there is no display) it runs on SDL's offscreen driver with the
// software renderer, so pictures are the same on every machine; otherwise it
// tries a hardware renderer and falls back to software.
class SdlWindow {
  public:
    struct Config {
        int width = 540, height = 960;
        bool headless = false;
        std::string title = "Korvel";
    };
    explicit SdlWindow(const Config& config);  // throws std::runtime_error with SDL's reason
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    Renderer& renderer();
    bool headless() const;
    bool softwareRenderer() const;

    // Hands waiting input to the runtime: pointer and keys to its stage in
    // stage pixels, focus and minimise to Runtime::setActive. False once the
    // window has been asked to close.
    bool pumpEvents(Runtime& rt);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The key code (desktop numbering, see InputEvents.h) of an SDL key symbol;
// 0 for keys the game has no code for.
int keyCodeFromSdl(int sdlKeycode);

struct FrameLoopConfig {
    bool fast = false;       // move the runtime's virtual clock 1/60 s a frame, no waiting
    long long frames = -1;   // stop after this many frames (-1: until the window closes)
    bool drawFrames = true;  // draw and present every frame
};

// Runs frames: input, Runtime::frame, draw, present, then sleep until the next
// frame is due (real time) or go straight on (fast). Returns the frames run.
long long runFrameLoop(Runtime& rt, SdlWindow& window, const FrameLoopConfig& config);

// Sets up everything a launch needs from the options (SDL, the window, the
// runtime on a real or virtual clock, the symbols of <data>/symbols, the text
// engine), calls start to put the game on the stage, runs the frame loop and
// writes the screenshot. Returns the process exit code (0, or 1 after an
// error printed to stderr).
using StartGame = std::function<void(Runtime&, const LaunchOptions&)>;
int runGame(const LaunchOptions& options, const StartGame& start);

// The data/ folder beside the running program.
std::string defaultDataDir();

}  // namespace korvel
