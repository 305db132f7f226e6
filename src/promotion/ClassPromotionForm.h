#pragma once
#include <string>

#include "platform/display/MovieClip.h"

// Full-screen promotion of the maker's other apps; sends "CLOSE_PROMOTION".
class ClassPromotionForm : public korvel::MovieClip {
  public:
    explicit ClassPromotionForm(const std::string& listName);
    void Destroy();
};
