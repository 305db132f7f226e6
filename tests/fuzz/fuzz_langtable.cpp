// The language-table reader of the translation table and the title files.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "localization/LanguageTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    ParseLanguageTable(xml);
    ParseLanguageTable(xml, [](const std::string& code) { return code.size() == 2; });
    return 0;
}
