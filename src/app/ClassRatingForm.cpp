#include "app/ClassRatingForm.h"

#include "app/GlobalVarContainer.h"

// Stand-in: shows nothing until the real screen is built.
ClassRatingForm::ClassRatingForm() {}

void ClassRatingForm::Destroy() {
    GlobalVarContainer::CleanDisplayObject(this);
}
