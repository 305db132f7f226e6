// A small level drawn mid-run: the pieces are drawn where their bodies are.
// The frames go to $KORVEL_PICTURES_DIR (or a temporary folder) as PNG files.
#include <cstdlib>
#include <filesystem>

#include "gameplay_test_support.h"
#include "platform/sdl/StageCapture.h"

using namespace gameplay_test;

namespace {

bool isBallColour(const korvel::Image& img, double x, double y) {
    int px = int(x), py = int(y);
    if (px < 0 || py < 0 || px >= img.width || py >= img.height) return false;
    const std::uint8_t* p = &img.pixels[(size_t(py) * img.width + px) * 4];
    return p[0] > 200 && p[1] > 80 && p[1] < 150 && p[2] < 110;  // the ball's orange
}

}  // namespace

TEST_F(GameplayTest, ALevelMidRunIsDrawnWhereItsBodiesAre) {
    namespace fs = std::filesystem;
    const char* env = std::getenv("KORVEL_PICTURES_DIR");
    fs::path dir = env ? fs::path(env) : fs::temp_directory_path() / "korvel-level-pictures";
    fs::create_directories(dir);

    GlobalVarContainer::StartYOfGame = 200;
    makeLevel();
    level->y = 200;  // as the play screen fits it, below the button row
    // The tray: the player's pieces.
    add("KTW_GameElement_Box_Static_draggable_1", 110, 65);
    add("KTW_GameElement_Box_Dinamic_draggable_1", 250, 65);
    add("KTW_GameElement_Accelerator_draggable_1", 400, 65);
    // The field.
    auto ball = add("KTW_GameElement_PlayerBall_1", 120, 200);
    add("KTW_GameElement_Box_Static_1", 150, 330, 18);
    add("KTW_GameElement_Box_Dinamic_1", 300, 420);
    add("KTW_GameElement_Box_Dinamic_2", 360, 420);
    add("KTW_GameElement_Box_Static_5", 330, 470);
    add("KTW_GameElement_GravityChanger_1", 60, 620);
    add("KTW_GameElement_Spikes_1", 200, 730);
    add("KTW_GameElement_Accelerator_1", 460, 560, -30);
    add("KTW_GameElement_PlayerPortal_1", 470, 250);
    add("KTW_GameElement_Box_Static_3", 480, 620);
    level->FinalInit();
    level->isSimulationInProgress_Set(true);

    int drawn = 0;
    for (int shot = 0; shot < 6; ++shot) {
        if (!level->_isSimulationInProgress) break;
        auto img = korvel::renderStage(rt);
        if (!img) GTEST_SKIP() << "no offscreen renderer here";
        char name[32];
        std::snprintf(name, sizeof name, "level_run_%02d.png", shot);
        EXPECT_TRUE(korvel::renderStageToPng(rt, (dir / name).string()));
        // The ball's body, in stage pixels, is where the ball is drawn.
        korvel::physics::Vec2 p = info(ball)->_physicsBody->position();
        korvel::Point s = level->_levelElementsVisual->localToGlobal({p.x, p.y});
        EXPECT_TRUE(isBallColour(*img, s.x, s.y)) << "shot " << shot << " at " << s.x << "," << s.y;
        ++drawn;
        rt.runFrames(15);
    }
    EXPECT_GE(drawn, 3);

    // Stopped, with the tray's plank picked up and turned: the focus indicator and its handle.
    level->isSimulationInProgress_Set(false);
    GlobalVarContainer::CurrentLevel = 1;  // shows the rotate hint
    rt.stage().pointerDown(110, 265);
    rt.stage().pointerMove(200, 560);
    rt.runFrames(1);
    rt.stage().pointerUp(200, 560);
    SimulationObjectInfo::_activeElement_element->_visualObject->rotation = -20;
    rt.runFrames(5);
    EXPECT_TRUE(korvel::renderStageToPng(rt, (dir / "level_selected.png").string()));
}
