#include "promotion/ClassBannerSwitcher.h"

#include <cmath>

// Stand-in: records the placement and the latest visibility wish.
ClassBannerSwitcher::ClassBannerSwitcher(double OffsetX, double OffsetY, double BannerHeight,
                                         double BannerWidth, const std::string& Align)
    : OffsetX(std::floor(OffsetX)),
      OffsetY(std::floor(OffsetY)),
      BannerHeight(std::floor(BannerHeight)),
      BannerWidth(std::floor(BannerWidth)),
      Align(Align) {}

void ClassBannerSwitcher::SetVisibility(bool val) {
    isVisibleForce = val;
}
