#include "app/ClassGeneral.h"

#include "app/GlobalVarContainer.h"
#include "promotion/GlobalAff.h"

// Stand-in: the platform switch and the promotion state only; the
// connectivity monitor and the launch counters come later.
ClassGeneral::ClassGeneral() {
    addEventListener(korvel::Event::ADDED_TO_STAGE, [this](korvel::Event&) { Start(); });
}

void ClassGeneral::Start() {
    if (started_) return;
    started_ = true;
    GlobalVarContainer::SwitchIOSAndroid();
    GlobalAff::InitAff();
}
