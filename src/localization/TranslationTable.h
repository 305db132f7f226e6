#pragma once
#include <string_view>

// The built-in translation table: every user-interface text in every
// language the app ships, in the language-table format (see LanguageTable.h).
class Languages {
  public:
    Languages() = delete;
    // One line of XML, its elements separated by blanks.
    static const std::string_view Language;
};
