#include "app/ClassMusicLoad.h"

#include "app/GlobalVarContainer.h"
#include "app/NumberText.h"
#include "platform/core/Runtime.h"
#include "platform/display/TextField.h"
#include "platform/symbols/SymbolLibrary.h"

using GV = GlobalVarContainer;

ClassMusicLoad::ClassMusicLoad() {
    addEventListener(korvel::Event::ADDED_TO_STAGE, [this](korvel::Event&) { OnStage(); });
}

void ClassMusicLoad::OnStage() {
    if (opened_) return;
    opened_ = true;
    const double W = GV::_stageWidth, H = GV::_stageHeight;

    // The veil keeps every touch from the screens below.
    HalfBlock = korvel::createSymbol("ClassHalfScreenBlock");
    if (!HalfBlock) {
        HalfBlock = std::make_shared<korvel::MovieClip>();
        HalfBlock->graphics.beginFill(0x0f131b, 0.72);
        HalfBlock->graphics.drawRect(0, 0, 100, 100);
        HalfBlock->graphics.endFill();
    }
    HalfBlock->x = HalfBlock->y = 0;
    HalfBlock->setWidth(W);
    HalfBlock->setHeight(H);
    addChild(HalfBlock);

    Gra = korvel::createSymbol("ClassMusicLoadGra");
    if (!Gra) Gra = std::make_shared<korvel::MovieClip>();
    Gra->setWidth(0.8 * W);
    Gra->scaleY = Gra->scaleX;
    korvel::Rect b = Gra->getBounds(this);
    Gra->x += W / 2 - (b.x + b.width / 2);
    Gra->y += H / 2 - (b.y + b.height / 2);
    addChild(Gra);

    // The first set after launch starts playing music; later ones bring new music.
    const bool first = !GV::LoadedSounds;
    auto shown = Gra->child<korvel::TextField>(first ? "PlayingMusic" : "NewMusic");
    auto hidden = Gra->child<korvel::TextField>(first ? "NewMusic" : "PlayingMusic");
    if (hidden) hidden->visible = false;
    if (shown)
        GV::ProcessTextBoxManual(shown.get(),
                                 GV::GetStringFromLang(first ? "PlayingMusic" : "NewMusic"));
    if (auto wait = Gra->child<korvel::TextField>("PleaseWait"))
        GV::ProcessTextBoxManual(wait.get(), GV::GetStringFromLang("PleaseWait"));

    CountTimer = korvel::setInterval(kCountEveryMs, [this] { ShowCount(); });
}

void ClassMusicLoad::ShowCount() {
    if (!Gra) return;
    if (auto count = Gra->child<korvel::TextField>("Count"))
        count->setText(NumberText::format(GV::MusicNumberOfLoaded));
}

void ClassMusicLoad::Destroy() {
    korvel::clearTimer(CountTimer);
    GV::CleanDisplayObject(this);
    HalfBlock.reset();
    Gra.reset();
}
