#pragma once
// Plays levels through the real level flow as a player would: pieces are
// dragged and turned with pointer presses on the stage, Play is pressed, and
// time runs on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "AppTestSupport.h"
#include "app/ClassMenu.h"
#include "app/Events.h"
#include "app/GlobalVarContainer.h"
#include "app/LevelData.h"
#include "app/Main.h"
#include "gameplay/GameLogicHandler.h"
#include "gameplay/SimulationObjectInfo.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/sound/SoundManager.h"
#include "platform/storage/Storage.h"
#include "platform/symbols/SymbolLibrary.h"

namespace apptest {

struct Pose {
    double x, y, rotation;  // layout coordinates, degrees
};

class LevelPlayer {
  public:
    LevelPlayer() {
        using G = GlobalVarContainer;
        G::EventOpenLanguageForm_Force = false;
        G::ShowedPromotion = true;
        G::CurrentTimesOpened = 10000;
        rt.install(std::make_shared<korvel::Storage>(dir.path / "private", KORVEL_DATA_DIR));
        if (!std::getenv("KORVEL_NO_SOUND"))
            rt.install(std::make_shared<korvel::SoundManager>(
                rt, KORVEL_DATA_DIR, korvel::SoundManager::Backend::Silent));
        korvel::SymbolLibrary::get().loadFolder(std::string(KORVEL_DATA_DIR) + "/symbols");
        app = std::make_shared<::main>();
        rt.stage().addChild(app);
        rt.advanceTimers(10);  // the start-up chooser closes
        // The layout numbers as the menu sets them on a 540 x 960 stage at 160 dpi.
        G::ButtonSize = 80;
        G::ButtonGap = 12;
        G::ButtonStartX = 0.015 * 960;
        G::StartYOfGame = 2 * 12 + 1.3 * 80 + 1.3 * 90;
    }
    ~LevelPlayer() {
        app.reset();
        GlobalVarContainer::Levels.clear();
        GlobalVarContainer::dataArray.clear();
    }

    // Uses these element lists as the level file.
    void setLevels(const std::vector<std::string>& lists) {
        GlobalVarContainer::dataArray = lists;
        GlobalVarContainer::Levels.assign(lists.size(), {0});
    }
    bool loadShippedLevels() {
        auto text = LevelData::ReadLevelFileText();
        return text && LevelData::ParseLevelFile(*text);
    }

    void open(int level) {
        LoadLevelEvent e(LoadLevelEvent::SELECTED_LEVEL);
        e.LevelNum = level;
        rt.stage().dispatchEvent(e);
        app->MainMenu->visible = false;  // as a tile press leaves it
        // A fresh set of music may be loading: its overlay covers the stage until done.
        for (int i = 0; i < 600 && app->MusicLoadForm; ++i) rt.runFrames(1);
        tray_.clear();
        for (auto& c : layout()->children())
            if (auto m = std::dynamic_pointer_cast<korvel::MovieClip>(c);
                m && m->className().find("_draggable_") != std::string::npos)
                tray_.push_back(m);
        placed_.clear();
    }
    korvel::MovieClip* layout() { return app->_gameLogicHandler->_levelElementsVisual.get(); }
    const std::vector<std::shared_ptr<korvel::MovieClip>>& tray() const { return tray_; }

    korvel::Point toStage(double lx, double ly) { return layout()->localToGlobal({lx, ly}); }

    // Drags tray piece i (in element-list order) to the pose. Equal pieces
    // stand stacked, so the press takes whichever lies on top; the pose goes
    // to the first not yet placed of that class. False if the piece did not
    // end where asked.
    bool place(std::size_t i, const Pose& p) {
        std::shared_ptr<korvel::MovieClip> piece;
        for (auto& t : tray_)
            if (!placed_.count(t.get()) && t->className() == tray_.at(i)->className()) {
                piece = t;
                break;
            }
        if (!piece) return false;
        korvel::Point from = piece->localToGlobal({0, 0});
        rt.stage().pointerDown(from.x, from.y);
        auto selected = SimulationObjectInfo::_activeElement_element;
        if (!selected || !selected->_visualObject) return false;
        auto clip = selected->_visualObject;
        if (placed_.count(clip.get())) return false;
        const double h = SimulationObjectInfo::_activeElement_Height;
        korvel::Point to = toStage(p.x, p.y + h * 0.5);
        rt.stage().pointerMove(to.x, to.y);
        rt.runFrames(1);
        rt.stage().pointerUp(to.x, to.y);
        if (p.rotation != 0 && selected->_isRotatable) {
            korvel::Point handle = clip->localToGlobal({0, -64});
            rt.stage().pointerDown(handle.x, handle.y);
            if (SimulationObjectInfo::_activeElement_actionType != 2) return false;
            const double a =
                (p.rotation + SimulationObjectInfo::_activeElement_angleOffset) * M_PI / 180;
            korvel::Point turn = toStage(clip->x + 40 * std::cos(a), clip->y + 40 * std::sin(a));
            rt.stage().pointerMove(turn.x, turn.y);
            rt.runFrames(1);
            rt.stage().pointerUp(turn.x, turn.y);
        }
        placed_.insert(clip.get());
        auto near = [](double a, double b) { return std::abs(a - b) < 0.5; };
        auto angleNear = [](double a, double b) {
            return std::abs(std::remainder(a - b, 360.0)) < 0.5;
        };
        return near(clip->x, p.x) && near(clip->y, p.y) && angleNear(clip->rotation, p.rotation);
    }

    void pressPlay() {
        auto& b = *app->ButPlay;
        korvel::Rect r = b.getBounds(nullptr);
        rt.stage().pointerDown(r.x + r.width / 2, r.y + r.height / 2);
        rt.stage().pointerUp(r.x + r.width / 2, r.y + r.height / 2);
    }
    // Runs frames until the level counts as finished, the run stops by
    // itself (a failed run) or the time is up; a win comes 100 ms after the
    // ball meets the goal, even if the run stopped in between.
    bool runUntilWon(double seconds) {
        const int frames = static_cast<int>(seconds * 60);
        int stoppedFor = 0;
        for (int i = 0; i < frames; ++i) {
            rt.runFrames(1);
            if (app->levelFinished()) return true;
            if (!running() && ++stoppedFor > 12) return false;
        }
        return false;
    }
    bool running() const { return app->ButPlay->currentFrame() == 2; }

    TempDir dir;
    korvel::Runtime rt{std::make_shared<korvel::VirtualClock>()};
    std::shared_ptr<::main> app;

  private:
    std::vector<std::shared_ptr<korvel::MovieClip>> tray_;
    std::set<korvel::MovieClip*> placed_;
};

}  // namespace apptest
