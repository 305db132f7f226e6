#pragma once
#include <string>

#include "platform/display/Image.h"

namespace korvel {

class Runtime;

// Draws the runtime's stage as it is now on a fresh offscreen software
// renderer, the size of the stage, and returns the pixels (nullptr when SDL
// cannot make the renderer). Needs no display and no window; the software
// renderer gives the same pixels on every machine, so picture checks can
// compare them. Does not run a frame: call Runtime::frame()/runFrames first
// if timelines or timers should move.
ImagePtr renderStage(Runtime& rt);

// renderStage written as a PNG file; false when drawing or writing failed.
bool renderStageToPng(Runtime& rt, const std::string& path);

}  // namespace korvel
