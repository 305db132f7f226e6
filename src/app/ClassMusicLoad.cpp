#include "app/ClassMusicLoad.h"

#include "app/GlobalVarContainer.h"

// Stand-in: shows nothing until the real screen is built.
ClassMusicLoad::ClassMusicLoad() {}

void ClassMusicLoad::Destroy() {
    GlobalVarContainer::CleanDisplayObject(this);
}
