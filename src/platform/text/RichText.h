#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/TextField.h"

namespace korvel {

// A text broken into paragraphs, each character tagged with its format.
// Text is UTF-16, the unit ICU's bidi and break iterators work in.
struct RichText {
    struct Paragraph {
        std::size_t start = 0, end = 0;  // [start, end) into text; separators excluded
        TextAlign align = TextAlign::Left;
    };
    std::u16string text;
    std::vector<std::uint16_t> style;  // per UTF-16 unit, index into styles
    std::vector<TextFormat> styles;
    std::vector<Paragraph> paragraphs;
};

// Plain text in one format; CR, LF and CRLF end paragraphs.
RichText richFromPlain(const std::string& utf8, const TextFormat& base);

// The HTML subset of the game's text fields: <font face size color>, <b>, <i>,
// <br>, <p align>, character references. Unknown tags are ignored, so a stray
// "<" that opens no tag hides text up to the next ">" as markup would.
RichText richFromHtml(const std::string& html, const TextFormat& base);

}  // namespace korvel
