#include "localization/ClassLanguageChoose.h"

#include "app/Events.h"
#include "app/GlobalVarContainer.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"

// Stand-in: needs no pick, so it closes 10 ms after joining the stage.
ClassLanguageChoose::ClassLanguageChoose(bool Force) {
    addEventListener(korvel::Event::ADDED_TO_STAGE, [this](korvel::Event&) {
        if (closeTimer_ != korvel::kNoTimer) return;
        closeTimer_ = korvel::setTimeout(10, [this] {
            closeTimer_ = korvel::kNoTimer;
            if (auto* s = stage()) s->dispatchEvent(CustomEvent(CustomEvent::CLOSE_LANGUAGE));
        });
    });
}

void ClassLanguageChoose::Destroy() {
    korvel::clearTimer(closeTimer_);
    GlobalVarContainer::CleanDisplayObject(this);
}
