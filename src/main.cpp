// The korvel program: reads the command line, then runs the game.
#include <cstdio>

#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/sdl/CommandLine.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/symbols/SymbolLibrary.h"

namespace {

// Until the game's own start-up is wired in: the sample card, centred.
void showSample(korvel::Runtime& rt, const korvel::LaunchOptions&) {
    auto card = korvel::createSymbol("KorvelSample");
    if (!card) return;
    card->x = rt.stage().stageWidth() / 2;
    card->y = rt.stage().stageHeight() / 2;
    rt.stage().addChild(card);
}

}  // namespace

int main(int argc, char** argv) {
    korvel::ParsedCommandLine cl = korvel::parseCommandLine(argc, argv);
    if (!cl.ok()) {
        std::fprintf(stderr, "korvel: %s\n%s", cl.error.c_str(), korvel::usageText().c_str());
        return 2;
    }
    if (cl.options.help) {
        std::fputs(korvel::usageText().c_str(), stdout);
        return 0;
    }
    return korvel::runGame(cl.options, showSample);
}
