#include "app/ClassMenu.h"

#include <algorithm>

#include "app/GlobalVarContainer.h"
#include "app/LevelData.h"
#include "promotion/GlobalAff.h"

// Stand-in: reads the levels and sets the layout numbers when it joins the
// stage, shows no grid.
ClassMenu::ClassMenu() {
    ToMenu = std::make_shared<korvel::MovieClip>();
    ToMenu->visible = false;
    addEventListener(korvel::Event::ADDED_TO_STAGE, [this](korvel::Event&) { OnStage(); });
}

void ClassMenu::OnStage() {
    if (onStage_) return;
    onStage_ = true;
    graphics.beginFill(0x2b3550);
    graphics.drawRect(0, 0, GlobalVarContainer::_stageWidth, GlobalVarContainer::_stageHeight);
    graphics.endFill();
    loadXML();
}

void ClassMenu::loadXML() {
    if (auto text = LevelData::ReadLevelFileText()) completeXMLHandler(*text);
}

void ClassMenu::completeXMLHandler(const std::string& text) {
    // An unreadable level file leaves the menu loading.
    if (!LevelData::ParseLevelFile(text)) return;
    continueStageInit();
}

void ClassMenu::continueStageInit() {
    if (didInit) return;
    didInit = true;
    LoadLevels();
    const double W = GlobalVarContainer::_stageWidth, H = GlobalVarContainer::_stageHeight;
    GlobalVarContainer::ButtonSize = std::min(W / 6, 0.5 * 160);
    GlobalVarContainer::ButtonGap = 0.15 * GlobalVarContainer::ButtonSize;
    GlobalVarContainer::ButtonStartX = 0.015 * H;
    GlobalVarContainer::StartYOfGame = 2 * GlobalVarContainer::ButtonGap +
                                       1.3 * GlobalVarContainer::ButtonSize +
                                       1.3 * GlobalAff::AdHeight;
}

void ClassMenu::LoadLevels() {
    LevelData::LoadLevels();
}
void ClassMenu::SaveLevels() {
    LevelData::SaveLevels();
}
void ClassMenu::LevelsRefresh() {}
void ClassMenu::MoveToLatestLevel() {}
void ClassMenu::LevelsShiftLeft() {}
void ClassMenu::LevelsShiftRight() {}
