#pragma once
#include <string>

#include "platform/display/MovieClip.h"

// Rate-the-app prompt; sends "CLOSE_RATING".
class ClassRatingForm : public korvel::MovieClip {
  public:
    ClassRatingForm();
    void Destroy();
};
