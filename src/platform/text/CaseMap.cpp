#include "platform/text/CaseMap.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace korvel {

std::string upperFirstCharacter(const std::string& utf8, const std::string& locale) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(utf8);
    if (u.isEmpty()) return utf8;
    int32_t first = U16_LENGTH(u.char32At(0));
    icu::UnicodeString head(u, 0, first);
    head.toUpper(icu::Locale(locale.c_str()));
    std::string out;
    head.toUTF8String(out);
    // The rest is copied byte for byte, so nothing else is normalised.
    std::size_t skip = 0;
    for (int32_t i = 0; i < first; ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[skip]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        skip += len;
        if (len == 4) ++i;  // one code point, two UTF-16 units
    }
    if (skip > utf8.size()) return out;
    return out + utf8.substr(skip);
}

std::size_t utf16Length(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) ++n;
        if (c >= 0xF0) ++n;
    }
    return n;
}

}  // namespace korvel
