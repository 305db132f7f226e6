#pragma once
#include "platform/display/MovieClip.h"

// The interstitial advert space; sends "CLOSE_AFF" when a shown advert is dismissed.
class ClassAffSwitcher : public korvel::MovieClip {
  public:
    ClassAffSwitcher();
    void ShowAffiliate();
    int ShowRequests = 0;  // stand-in: how often an advert was asked for
};
