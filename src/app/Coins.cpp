#include "app/GlobalVarContainer.h"

// Stand-ins until the enciphered small files are wired.
void GlobalVarContainer::LoadCoins() {}
void GlobalVarContainer::SetCoins(double change) {
    Coins += change;
    if (Coins < 0) Coins = 0;
}
void GlobalVarContainer::LoadNewLevelTime() {}
void GlobalVarContainer::SetNewLevelTime() {}
