#pragma once
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"

// Rate-the-app prompt: OK opens the store page and never asks again, Never
// never asks again, Later just closes. Sends "CLOSE_RATING".
class ClassRatingForm : public korvel::MovieClip {
  public:
    ClassRatingForm();
    void Destroy();

    std::shared_ptr<korvel::Sprite> Cover;      // white, takes the touches around the dialog
    std::shared_ptr<korvel::MovieClip> Dialog;  // ClassRatingFormGraphics

    // At or above this launch count the prompt is no longer due.
    static constexpr double kNeverAgain = 10000;

  private:
    void OnStage();
    void Ok();
    void Never();
    void SaveNeverAgain();
    void Close();
    bool opened_ = false;
};
