#pragma once
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace korvel {

// The languages of a country, most preferred first, as language codes joined
// by ",": the value of the row whose key equals `Country` exactly (lower-case
// two-letter codes), or the empty text when no row does.
std::string CountryToLang(std::string_view Country);

// Every row, ordered by country code.
std::span<const std::pair<std::string_view, std::string_view>> CountryToLangTable();

}  // namespace korvel
