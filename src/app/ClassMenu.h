#pragma once
#include <memory>

#include "platform/display/MovieClip.h"

// The main menu with its paged level grid. Created with main; starts itself
// when it joins the stage.
class ClassMenu : public korvel::MovieClip {
  public:
    ClassMenu();

    // The menu's copy of the level on the play screen; -1 before the first.
    double SelectedLevel = -1;
    // The resume button, hidden until the player comes from the play screen.
    std::shared_ptr<korvel::MovieClip> ToMenu;

    // Progress (level file and saved statuses).
    void loadXML();
    void completeXMLHandler(const std::string& text);
    void LoadLevels();
    void SaveLevels();

    // Grid paging, used by the level flow after a finish.
    void LevelsRefresh();
    void MoveToLatestLevel();
    void LevelsShiftLeft();
    void LevelsShiftRight();

  private:
    void OnStage();
    void continueStageInit();
    bool didInit = false;
    bool onStage_ = false;
};
