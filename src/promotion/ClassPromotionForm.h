#pragma once
#include <string>

#include "platform/core/Scheduler.h"
#include "platform/display/MovieClip.h"

// Full-screen promotion of the maker's other apps; sends "CLOSE_PROMOTION".
// Until the promotion store exists this is the screen's refusal path only:
// with no prepared store it closes 2 ms after it joins the stage, as the
// real screen does, so the level flow and the banner rule carry on.
class ClassPromotionForm : public korvel::MovieClip {
  public:
    explicit ClassPromotionForm(const std::string& listName);
    void Destroy();

  private:
    void LoadStoragePath();
    korvel::TimerId startTimer_ = korvel::kNoTimer;
};
