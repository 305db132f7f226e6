#pragma once
#include "platform/display/MovieClip.h"

// Behaviour of the play screen's editor symbols, and the sizing they share.
namespace PlaySymbols {

// Registers the symbol classes that carry behaviour (the fireworks bursts).
void Register();

// Scales uniformly so the object's own bounds get this height (or width).
void scaleToHeight(korvel::DisplayObject& obj, double h);
void scaleToWidth(korvel::DisplayObject& obj, double w);

}  // namespace PlaySymbols

// One burst of the fireworks: shows one of its four looks at random.
class FireworkRandom_61 : public korvel::MovieClip {
  protected:
    void onFirstFrame() override;
};
