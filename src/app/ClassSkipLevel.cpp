#include "app/ClassSkipLevel.h"

#include "app/GlobalVarContainer.h"

// Stand-in: shows nothing until the real screen is built.
ClassSkipLevel::ClassSkipLevel() {}

void ClassSkipLevel::Destroy() {
    GlobalVarContainer::CleanDisplayObject(this);
}
