#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reader of the language-table format shared by the built-in translation
// table and the promotion title files:
//
//   <main><Languages>
//     <en Name="English" Font="_sans"> <Close Translation="close"/> ... </en>
//     ...
//   </Languages></main>
//
// Each child of Languages is a language, named by its code; each child of a
// language is a text key, named by the key, with its text in Translation.
struct LanguageTableEntry {
    std::string Code;
    std::string Name;
    std::string Font;
    std::map<std::string, std::string> Texts;  // key -> text
};

// Which language codes a reader keeps.
using LanguageFilter = std::function<bool(const std::string& code)>;

// Parses a language table, keeping the languages that keep accepts (all when
// keep is empty), in document order. A leading byte-order mark and the XML
// declaration are ignored; a key without Translation gives the empty text.
// Gives nothing when the text is not XML or has no main/Languages.
std::optional<std::vector<LanguageTableEntry>> ParseLanguageTable(std::string_view xml,
                                                                  const LanguageFilter& keep = {});

// The filter both readers use: only codes present in the published set of
// supported languages; none at all before the set exists.
LanguageFilter SupportedLanguagesFilter(
    const std::optional<std::map<std::string, std::string>>& supported);
