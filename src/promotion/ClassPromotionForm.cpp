#include "promotion/ClassPromotionForm.h"

#include "app/GlobalVarContainer.h"

// Stand-in: shows nothing until the real screen is built.
ClassPromotionForm::ClassPromotionForm(const std::string& listName) {}

void ClassPromotionForm::Destroy() {
    GlobalVarContainer::CleanDisplayObject(this);
}
