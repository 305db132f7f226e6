// The shipped levels: their file, and each level's solution replayed through
// the real level flow and physics.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "LevelPlay.h"
#include "app/LevelData.h"

using namespace apptest;

namespace {

struct Solution {
    std::string name;
    std::vector<Pose> poses;
};

std::vector<Solution> readSolutions() {
    std::ifstream in(std::string(KORVEL_FIXTURES_DIR) + "/app/level_solutions.txt");
    std::vector<Solution> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        Solution s;
        auto colon = line.find(':');
        s.name = line.substr(0, colon);
        std::istringstream rest(line.substr(colon + 1));
        std::string pose;
        while (std::getline(rest, pose, ';')) {
            Pose p{};
            std::istringstream(pose) >> p.x >> p.y >> p.rotation;
            s.poses.push_back(p);
        }
        out.push_back(s);
    }
    return out;
}

bool isTrayPiece(const std::string& cls) {
    return cls.find("_draggable_") != std::string::npos;
}

TEST(ShippedLevels, EveryLevelIsPlayableAndTheKindsAllAppear) {
    LevelPlayer p;
    ASSERT_TRUE(p.loadShippedLevels());
    const int count = LevelData::LevelCount();
    EXPECT_GE(count, 30);
    std::map<std::string, int> kinds;
    auto& lib = korvel::SymbolLibrary::get();
    for (int i = 0; i < count; ++i) {
        const std::string& list = GlobalVarContainer::dataArray[i];
        auto records = LevelData::ParseElementList(list);
        EXPECT_EQ(std::count(list.begin(), list.end(), ','), static_cast<long>(records.size() * 4))
            << "level " << i + 1;
        int balls = 0, goals = 0, pieces = 0;
        for (const auto& r : records) {
            EXPECT_TRUE(lib.has(r.className)) << r.className;
            balls += r.className.find("PlayerBall_") != std::string::npos;
            goals += r.className.find("PlayerPortal_") != std::string::npos;
            pieces += isTrayPiece(r.className);
            for (const char* k : {"PlayerBall_", "PlayerPortal_", "Box_", "Accelerator_",
                                  "GravityChanger_", "Spikes_"})
                if (r.className.find(k) != std::string::npos) ++kinds[k];
            if (!isTrayPiece(r.className)) {
                // Fixed elements stand in the field, below the tray's shelf and on the layout.
                EXPECT_GT(r.y, 130) << "level " << i + 1 << " " << r.className;
                EXPECT_LE(r.y, 750) << "level " << i + 1 << " " << r.className;
            }
        }
        EXPECT_EQ(balls, 1) << "level " << i + 1;
        EXPECT_EQ(goals, 1) << "level " << i + 1;
        EXPECT_GE(pieces, 1) << "level " << i + 1;
    }
    EXPECT_EQ(kinds.size(), 6u);
}

TEST(ShippedLevels, EachSolutionWinsAndPlayAloneDoesNot) {
    LevelPlayer p;
    ASSERT_TRUE(p.loadShippedLevels());
    auto solutions = readSolutions();
    ASSERT_EQ(static_cast<int>(solutions.size()), LevelData::LevelCount());
    for (int i = 0; i < LevelData::LevelCount(); ++i) {
        const auto& s = solutions[i];
        SCOPED_TRACE("level " + std::to_string(i + 1) + " (" + s.name + ")");
        p.open(i);
        ASSERT_EQ(p.tray().size(), s.poses.size());
        // Every piece starts in the tray, inside the layout's width.
        for (auto& piece : p.tray()) {
            korvel::Rect b = piece->getBounds(p.layout());
            EXPECT_GE(b.left(), 0);
            EXPECT_LE(b.right(), 540);
            EXPECT_LT(b.bottom(), p.app->_gameLogicHandler->CreateModeY);
        }
        p.pressPlay();
        EXPECT_FALSE(p.runUntilWon(10)) << "won without moving a piece";

        p.open(i);
        for (std::size_t k = 0; k < s.poses.size(); ++k)
            EXPECT_TRUE(p.place(k, s.poses[k])) << "piece " << k;
        p.pressPlay();
        EXPECT_TRUE(p.runUntilWon(10));
        EXPECT_EQ(LevelData::Status(i), LevelData::kFinished);
    }
}

TEST(ShippedLevels, AWinShowsFireworksThenTheNextLevel) {
    LevelPlayer p;
    ASSERT_TRUE(p.loadShippedLevels());
    auto solutions = readSolutions();
    p.open(0);
    ASSERT_TRUE(p.place(0, solutions[0].poses[0]));
    p.pressPlay();
    ASSERT_TRUE(p.runUntilWon(10));
    EXPECT_TRUE(p.app->MainPlay->getChildByName("backMenu"));
    p.rt.advance(3000);
    EXPECT_EQ(p.app->SelectedLevel, 1);
    EXPECT_FALSE(p.app->MainPlay->getChildByName("backMenu"));
    EXPECT_EQ(p.app->ButPlay->currentFrame(), 1);
}

}  // namespace
