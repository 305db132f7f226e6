#include "localization/LanguageTable.h"

#include <pugixml.hpp>

std::optional<std::vector<LanguageTableEntry>> ParseLanguageTable(std::string_view xml,
                                                                  const LanguageFilter& keep) {
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (xml.starts_with(kBom)) xml.remove_prefix(kBom.size());

    // The declaration may name any encoding ("Unicode" in the built-in table);
    // the text is UTF-8 whatever it says.
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8)) {
        return std::nullopt;
    }
    pugi::xml_node languages = doc.child("main").child("Languages");
    if (!languages) return std::nullopt;

    std::vector<LanguageTableEntry> out;
    for (pugi::xml_node lang : languages.children()) {
        if (lang.type() != pugi::node_element) continue;
        std::string code = lang.name();
        if (keep && !keep(code)) continue;
        LanguageTableEntry entry;
        entry.Code = std::move(code);
        entry.Name = lang.attribute("Name").value();
        entry.Font = lang.attribute("Font").value();
        for (pugi::xml_node key : lang.children()) {
            if (key.type() != pugi::node_element) continue;
            entry.Texts[key.name()] = key.attribute("Translation").value();
        }
        out.push_back(std::move(entry));
    }
    return out;
}

LanguageFilter SupportedLanguagesFilter(
    const std::optional<std::map<std::string, std::string>>& supported) {
    // A copy, so the filter stays valid however long the caller keeps it.
    return [supported](const std::string& code) {
        return supported.has_value() && supported->contains(code);
    };
}
