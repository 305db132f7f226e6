// Text-field markup: the rich-text builder and the plain-text reduction.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/display/TextField.h"
#include "platform/text/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string html(reinterpret_cast<const char*>(data), size);
    korvel::TextFormat base;
    korvel::RichText r = korvel::richFromHtml(html, base);
    // The per-unit style table must stay aligned with the text.
    if (r.style.size() != r.text.size()) __builtin_trap();
    for (auto s : r.style)
        if (s >= r.styles.size()) __builtin_trap();
    for (auto& p : r.paragraphs)
        if (p.start > p.end || p.end > r.text.size()) __builtin_trap();
    korvel::richFromPlain(html, base);
    korvel::htmlToPlainText(html);
    return 0;
}
