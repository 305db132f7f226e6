#pragma once
#include <map>
#include <string>

// Language code -> the language's name in its own language. It names the
// chooser's buttons, and a device language is only admitted when its code is
// here, so it also lists languages the translation table lacks.
const std::map<std::string, std::string>& NativeLanguageNames();
