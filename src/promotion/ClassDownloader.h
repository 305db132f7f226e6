#pragma once
#include <string>

#include "platform/display/MovieClip.h"

// Sync client of one promotion list; runs by itself once on the stage.
class ClassDownloader : public korvel::MovieClip {
  public:
    explicit ClassDownloader(const std::string& listName);
    std::string ListName;
};
