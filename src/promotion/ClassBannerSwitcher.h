#pragma once
#include <string>

#include "platform/display/MovieClip.h"

// The banner advert space.
class ClassBannerSwitcher : public korvel::MovieClip {
  public:
    ClassBannerSwitcher(double OffsetX, double OffsetY, double BannerHeight, double BannerWidth,
                        const std::string& Align);
    void SetVisibility(bool val);

    double OffsetX, OffsetY, BannerHeight, BannerWidth;
    std::string Align;
    bool isVisibleForce = false;  // the latest visibility wish
};
