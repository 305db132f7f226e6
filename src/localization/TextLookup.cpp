// Stand-in definitions so the game links; the text module replaces them.
#include "app/GlobalVarContainer.h"

std::string GlobalVarContainer::GetStringFromLang(const std::string& StringKey) {
    return {};
}
void GlobalVarContainer::ProcessTextBox(korvel::TextField* Box) {}
void GlobalVarContainer::ProcessTextBoxManual(korvel::TextField* Box,
                                              const std::optional<std::string>& ManualText,
                                              bool ForceLeft) {}
