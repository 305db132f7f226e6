#pragma once
#include "platform/display/MovieClip.h"

// One cell of the menu's level grid: a level tile (frame 1, with its number
// in SquareNum and the lock mask maskLevel), a back or forward arrow (frames
// "Left", "Right") or nothing ("Empty"). The number shown is the cell's
// level: presses and paging read it from there.
class ClassChooseLevel : public korvel::MovieClip {
  public:
    enum class Kind { Level, Left, Right, Empty };

    ClassChooseLevel();

    void ShowLevel(int levelIndex, bool locked);
    void ShowArrow(Kind arrow);  // Left or Right
    void ShowEmpty();

    Kind kind() const;
    // The level of a tile (its number - 1); -1 for any other cell.
    int LevelIndex() const;
    bool Locked() const;
};
