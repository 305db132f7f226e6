#pragma once
#include <string>

#include "platform/display/MovieClip.h"

// Skip-level prompt paid with coins; sends "SKIP_LEVEL" and "CLOSE_SKIPLEVEL".
class ClassSkipLevel : public korvel::MovieClip {
  public:
    ClassSkipLevel();
    void Destroy();
};
