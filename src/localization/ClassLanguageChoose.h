#pragma once
#include "platform/core/Scheduler.h"
#include "platform/display/MovieClip.h"

// The language chooser; sends "CLOSE_LANGUAGE" when done. Forced: the user
// must pick even when a saved choice exists.
class ClassLanguageChoose : public korvel::MovieClip {
  public:
    explicit ClassLanguageChoose(bool Force);
    void Destroy();

  private:
    korvel::TimerId closeTimer_ = korvel::kNoTimer;
};
