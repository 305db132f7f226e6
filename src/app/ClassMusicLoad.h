#pragma once
#include <string>

#include "platform/display/MovieClip.h"

// Overlay shown while a set of music tracks loads; the music player closes it.
class ClassMusicLoad : public korvel::MovieClip {
  public:
    ClassMusicLoad();
    void Destroy();
};
