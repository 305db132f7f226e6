#pragma once
#include "platform/display/MovieClip.h"

// The start-up object: main's first child. It starts when it joins the stage,
// right after main's own stage handler.
class ClassGeneral : public korvel::MovieClip {
  public:
    ClassGeneral();

  private:
    void Start();
    bool started_ = false;
};
