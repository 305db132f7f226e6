// Campaign-list parsing, the ready set, the download queue and their orders.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <pugixml.hpp>
#include <unordered_set>

#include "platform/core/Runtime.h"
#include "platform/display/TextField.h"
#include "platform/storage/Storage.h"
#include "promotion/GlobalAff.h"
#include "shared/GlobalVarContainer.h"
#include "shared/NumberText.h"
#include "shared/PrivateFiles.h"
#include "shared/Random.h"

namespace {

using G = GlobalAff;

// A value taken only when its text is a non-empty number.
std::optional<double> givenNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    double v = NumberText::number(text);
    if (std::isnan(v)) return std::nullopt;
    return v;
}

bool isMediaExtension(std::string_view ext) {
    if (ext.size() != 3) return false;
    char lower[3];
    for (std::size_t i = 0; i < 3; ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(ext[i])));
    const std::string_view e(lower, 3);
    return e == "jpg" || e == "png" || e == "gif" || e == "avi" || e == "mp4" || e == "flv";
}

bool hasFile(const std::vector<korvel::DirEntry>& entries, const std::string& name) {
    // Listings are sorted by name.
    auto it = std::lower_bound(
        entries.begin(), entries.end(), name,
        [](const korvel::DirEntry& e, const std::string& n) { return e.name < n; });
    return it != entries.end() && it->name == name && !it->isFolder;
}

// The original priority: "p.txt" of the folder, else the row's Prior, else -100.
double originalPriority(const korvel::FolderHandle& folder,
                        const std::vector<korvel::DirEntry>* entries, const CampaignRow& row) {
    if (!entries || hasFile(*entries, G::priority_file)) {
        if (auto text = folder.readText(G::priority_file))
            if (auto v = givenNumber(*text)) return *v;
    }
    if (auto v = givenNumber(row.Get("Prior"))) return *v;
    return -100;
}

// An attribute value of a document parsed without decoding references, as a
// decoding parse gives it. Title files are parsed without decoding: most of
// a file is languages that are not wanted, and decoding costs there too. A
// kept value with a reference is decoded by the same parser, alone, so the
// text is the one a decoding parse of the whole file gives.
std::string decodedValue(const char* raw) {
    const std::string_view value = raw;
    if (value.find('&') == std::string_view::npos) return std::string(value);
    // The value stood between quotes of one kind, so it holds at most the other.
    const char quote = value.find('"') == std::string_view::npos ? '"' : '\'';
    std::string wrapped;
    wrapped.reserve(value.size() + 8);
    wrapped.append("<v a=").append(1, quote).append(value).append(1, quote).append("/>");
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(wrapped.data(), wrapped.size(),
                                 pugi::parse_minimal | pugi::parse_escapes, pugi::encoding_utf8))
        return std::string(value);
    return doc.first_child().first_attribute().value();
}

// Fills the record's titles from the text read() gives, if any languages are
// supported at all (no read otherwise).
template <class Read>
void fillTitles(ClassCampaignDesc& CampDesc, Read&& read) {
    std::map<std::string, std::string> titles;
    const auto& supported = GlobalVarContainer::LanguagesSupported;
    std::optional<std::string> text;
    if (supported && (text = read())) {
        // Only the Title of each supported language is wanted, so the file is
        // walked here rather than read into a whole language table: this runs
        // for every campaign of a parse, on the frame's thread. A language
        // whose first letter no supported code has is passed over at once;
        // the others are compared as views, so unwanted ones cost no strings.
        std::array<bool, 256> firstLetters{};
        std::vector<std::string_view> codes;
        codes.reserve(supported->size());
        for (const auto& kv : *supported) {
            if (kv.first.empty()) continue;
            codes.push_back(kv.first);
            firstLetters[static_cast<unsigned char>(kv.first[0])] = true;
        }
        auto wanted = [&](const char* code) {
            if (!firstLetters[static_cast<unsigned char>(code[0])]) return false;
            for (std::string_view c : codes)
                if (c[0] == code[0] && c == code) return true;
            return false;
        };
        pugi::xml_document doc;
        // Parsed in place, the text is ours. Line ends inside a title are
        // kept as they are (CR LF or LF), since the view shows a title line
        // by line; references are decoded in the kept titles only.
        if (doc.load_buffer_inplace(text->data(), text->size(), pugi::parse_minimal,
                                    pugi::encoding_utf8)) {
            const pugi::xml_node languages = doc.child("main").child("Languages");
            for (pugi::xml_node lang = languages.first_child(); lang; lang = lang.next_sibling()) {
                if (!wanted(lang.name()) || lang.type() != pugi::node_element) continue;
                // The last Title of a language is the one that counts.
                pugi::xml_node last;
                for (pugi::xml_node t : lang.children("Title")) last = t;
                if (last)
                    titles.insert_or_assign(lang.name(),
                                            decodedValue(last.attribute("Translation").value()));
            }
        }
    }
    CampDesc.Title = std::move(titles);
}

// AddCampaign on a folder open and listed already: the parse opens and lists
// each folder once and reads its files through the open folder.
bool addListedCampaign(const korvel::FolderHandle& folder, const std::string& InnerLib,
                       const std::string& PromotionInner,
                       const std::vector<korvel::DirEntry>& entries, const CampaignRow& settings,
                       double TimesOpen) {
    if (!hasFile(entries, G::PromotionScreensFile + ".txt") ||
        !hasFile(entries, G::PromotionTitleFile + ".xml"))
        return false;
    std::vector<std::string> media;
    for (const korvel::DirEntry& e : entries) {
        // The extension of the entry's path is the one of its name: a name
        // without a dot leaves a path part with a "/" in it, never media.
        const auto dot = e.name.rfind('.');
        if (e.isFolder || dot == std::string::npos ||
            !isMediaExtension(std::string_view(e.name).substr(dot + 1)))
            continue;
        std::string& path = media.emplace_back();
        path.reserve(PromotionInner.size() + 1 + e.name.size());
        path.append(PromotionInner).append(1, '/').append(e.name);
    }
    if (media.empty()) return false;

    const double r = Random::nextNumber();
    const std::string& num = settings.Get("Num");
    ClassCampaignDesc& rec = G::ToPromote[InnerLib][num] = ClassCampaignDesc();
    G::ToPromoteToDo[InnerLib].push_back(num);

    if (!settings.Links.empty()) {
        auto pick =
            static_cast<std::size_t>(std::floor(r * static_cast<double>(settings.Links.size())));
        const auto& link = settings.Links[std::min(pick, settings.Links.size() - 1)];
        rec.LinkAddr = G::htmlUnescape(CampaignRow::Find(link, "Link"));
        rec.SendLang = G::htmlUnescape(CampaignRow::Find(link, "SendLang"));
    }
    rec.Pictures = std::move(media);
    fillTitles(rec, [&] { return folder.readText(G::PromotionTitleFile + ".xml"); });
    rec.MaxWidthPercent = NumberText::number(settings.Get("Wid"));
    rec.FlipTime = NumberText::number(settings.Get("FlipT"));
    rec.DelayClose = NumberText::number(settings.Get("DelayClose"));
    rec.AppID = settings.Get("AppID");
    rec.Keywords = settings.Get("Keywords");
    rec.OriginalPriority = originalPriority(folder, &entries, settings);
    rec.TimesOpen = TimesOpen;
    if (auto key = givenNumber(settings.Get("KeyPriority"))) rec.KeyPriority = *key;
    rec.FinalPriority =
        G::PriorityGetFinal(InnerLib, rec.KeyPriority, rec.OriginalPriority, rec.TimesOpen);
    return true;
}

// Priorities order from the highest down; a priority that is not a number
// (a keyword count read from a damaged history) ranks below all others.
double rankOf(double p) {
    return std::isnan(p) ? -std::numeric_limits<double>::infinity() : p;
}

// Indices 0..n-1 grouped by priority, highest first, each group in its given
// order, then each group drawn empty one random member at a time.
std::vector<std::size_t> drawByPriority(const std::vector<double>& priorities) {
    std::vector<std::size_t> idx(priorities.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
        return rankOf(priorities[a]) > rankOf(priorities[b]);
    });
    std::vector<std::size_t> out;
    out.reserve(idx.size());
    for (std::size_t start = 0; start < idx.size();) {
        std::size_t end = start;
        while (end < idx.size() && rankOf(priorities[idx[end]]) == rankOf(priorities[idx[start]]))
            ++end;
        std::vector<std::size_t> group(idx.begin() + static_cast<std::ptrdiff_t>(start),
                                       idx.begin() + static_cast<std::ptrdiff_t>(end));
        while (!group.empty()) {
            auto pick = static_cast<std::size_t>(
                std::floor(Random::nextNumber() * static_cast<double>(group.size())));
            pick = std::min(pick, group.size() - 1);
            out.push_back(group[pick]);
            group.erase(group.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        start = end;
    }
    return out;
}

}  // namespace

void GlobalAff::ParseMainXMLFile(const std::string& XMLcontent, const std::string& InnerLib,
                                 const std::string& StoragePath) {
    const std::string& L = InnerLib;
    if (!ReParseMainXML[L]) return;
    korvel::Storage* st = &korvel::storage();
    ToParseLock = true;
    const std::string listFolder = ListFolder(StoragePath, L);

    pugi::xml_document doc;
    std::string_view text = XMLcontent;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const bool empty = text.empty();
    if (!empty &&
        !doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) {
        ToParseLock = false;
        st->remove(listFolder + "/" + PromotionMainFile + ".xml");
        st->remove(listFolder + "/" + PromotionMainFileVer);
        RunnedLib[L] = 0;
        TimeDownloadedVersions[L] = 0;
        return;
    }

    // Each campaign folder is opened from the list folder, held open once:
    // its path is walked once per parse, not once per file of every campaign.
    const korvel::FolderHandle listHandle = st->openFolder(listFolder);

    ClassDownloaderDesc& queue = ToDownload[L];
    queue.clear();
    ToDownloadToDoNum[L] = 0;
    auto& latest = LatestSettings[L];
    latest.clear();
    auto& order = ToPromoteToDo[L];
    auto& ready = ToPromote[L];

    std::unordered_set<std::string> kept, confirmed, shown(order.begin(), order.end());
    const auto rows = doc.document_element().children("Settings");
    const auto rowCount = static_cast<std::size_t>(std::distance(rows.begin(), rows.end()));
    kept.reserve(rowCount);
    confirmed.reserve(rowCount);
    shown.reserve(order.size() + rowCount);
    // A campaign's folder name, built in one buffer for every row.
    std::string folder = listFolder + "/";

    const double now = korvel::nowMs();
    const bool self = L == Self;

    for (pugi::xml_node node : rows) {
        const std::string num = node.attribute("Num").value();
        // The number becomes a folder name, so only a plain name is taken;
        // and a number seen earlier in this list is not handled twice, or
        // the second row would undo what the first one made.
        if (!IsValidCampaignNum(num) || latest.contains(num)) continue;
        CampaignRow& row = latest.emplace(num, CampaignRow::FromXml(node)).first->second;
        double showCount = 0;
        folder.resize(listFolder.size() + 1);
        folder += num;

        if (self && row.Get("AppID").find(GlobalVarContainer::AppID) != std::string::npos) continue;
        if (row.Links.empty()) continue;
        // A campaign about to be made ready needs its folder listed anyway, and
        // that listing answers the marker questions too; for one that is ready
        // already a few lookups are cheaper than a listing.
        const bool isShown = shown.contains(num);
        const korvel::FolderHandle campaign = listHandle.openFolder(num);
        std::optional<std::vector<korvel::DirEntry>> entries;
        if (!isShown) entries = campaign.list();
        auto has = [&](const std::string& name) {
            return isShown ? campaign.exists(name) : entries && hasFile(*entries, name);
        };
        if (has(pause_file) || has(terminate_file)) {
            kept.insert(num);
            ToPromoteDelete(L, num);
            continue;
        }
        const std::string& exp = row.Get("Exp");
        if (exp != "0" && !(now < NumberText::number(exp))) {
            ToPromoteDelete(L, num);
            continue;
        }
        if (row.Get("Wi") == "0") {
            kept.insert(num);
            ToPromoteDelete(L, num);
            continue;
        }
        if (has(StatsFile)) {
            showCount = NumberText::number(campaign.readText(StatsFile).value_or(std::string()));
            const double limit = NumberText::number(row.Get("TimesShowAd"));
            if (showCount >= limit && limit > 0) {
                kept.insert(num);
                DeleteDirectory_WithExclude(folder, StatsFile);
                ToPromoteDelete(L, num);
                continue;
            }
        }

        kept.insert(num);
        if (isShown) {
            confirmed.insert(num);
            continue;
        }
        if (entries) {
            if (addListedCampaign(campaign, L, folder, *entries, row, showCount)) {
                confirmed.insert(num);
                shown.insert(num);
                continue;
            }
        } else {
            st->createFolder(folder);
        }
        const double original = originalPriority(campaign, entries ? &*entries : nullptr, row);
        const double key = givenNumber(row.Get("KeyPriority")).value_or(0);
        queue.push_back(num, PriorityGetFinal(L, key, original, showCount), original, key,
                        showCount);
    }

    DownloadRandomizeWithPriority(L);
    PromotionRandomizeWithPriority(L);

    if (auto entries = st->list(listFolder)) {
        for (const korvel::DirEntry& e : *entries)
            if (e.isFolder && !kept.contains(e.name))
                DeleteDirectory_Total(listFolder + "/" + e.name);
    }

    std::vector<std::string> stay;
    stay.reserve(order.size());
    for (std::string& n : order) {
        if (confirmed.contains(n))
            stay.push_back(std::move(n));
        else
            ready.erase(n);
    }
    order = std::move(stay);

    ToParseLock = false;
    ReParseMainXML[L] = false;
}

bool GlobalAff::AddCampaign(const std::string& InnerLib, const std::string& PromotionInner,
                            const CampaignRow& settings, double TimesOpen) {
    const korvel::FolderHandle folder = korvel::storage().openFolder(PromotionInner);
    auto entries = folder.list();
    return entries &&
           addListedCampaign(folder, InnerLib, PromotionInner, *entries, settings, TimesOpen);
}

void GlobalAff::GetTitlesCTAObject(const std::string& filestr, ClassCampaignDesc& CampDesc) {
    fillTitles(CampDesc, [&] { return korvel::storage().readText(filestr); });
}

double GlobalAff::PriorityGetFinal(const std::string& InnerLib, double KeyPriority,
                                   double OriginalPriority, double TimesOpen) {
    double final =
        UserKeywordsEnable[InnerLib] ? KeyPriority * 100 + OriginalPriority : OriginalPriority;
    if (TimesOpen > 0) final = 0;
    return final;
}

void GlobalAff::PromotionRandomizeWithPriority(const std::string& InnerLib) {
    auto& order = ToPromoteToDo[InnerLib];
    if (order.empty()) return;
    auto& ready = ToPromote[InnerLib];
    std::vector<double> priorities;
    priorities.reserve(order.size());
    std::optional<std::size_t> heldBack;  // the all-apps campaign of "Self" goes last
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto it = ready.find(order[i]);
        priorities.push_back(it != ready.end() ? it->second.FinalPriority : -100);
        if (InnerLib == Self && it != ready.end() && it->second.AppID == "0000") heldBack = i;
    }
    std::vector<std::string> drawn;
    drawn.reserve(order.size());
    for (std::size_t i : drawByPriority(priorities))
        if (i != heldBack) drawn.push_back(order[i]);
    if (heldBack) drawn.push_back(order[*heldBack]);
    order = std::move(drawn);
}

void GlobalAff::DownloadRandomizeWithPriority(const std::string& InnerLib) {
    ClassDownloaderDesc& q = ToDownload[InnerLib];
    for (std::size_t i = 0; i < q.size(); ++i)
        q.FinalPriority[i] =
            PriorityGetFinal(InnerLib, q.KeyPriority[i], q.OriginalPriority[i], q.TimesOpen[i]);
    ClassDownloaderDesc out;
    for (std::size_t i : drawByPriority(q.FinalPriority))
        out.push_back(q.ToDo[i], q.FinalPriority[i], q.OriginalPriority[i], q.KeyPriority[i],
                      q.TimesOpen[i]);
    q = std::move(out);
}

void GlobalAff::ToPromoteDelete(const std::string& InnerLib, const std::string& SettingsNum) {
    auto& order = ToPromoteToDo[InnerLib];
    auto it = std::find(order.begin(), order.end(), SettingsNum);
    if (it == order.end()) return;
    order.erase(it);
    ToPromote[InnerLib].erase(SettingsNum);
}

void GlobalAff::DownloaderRemoveIndex(const std::string& InnerLib, int index) {
    ClassDownloaderDesc& q = ToDownload[InnerLib];
    if (index < 0 || static_cast<std::size_t>(index) >= q.size()) return;
    auto at = [index](auto& v) { v.erase(v.begin() + index); };
    at(q.ToDo);
    at(q.FinalPriority);
    at(q.OriginalPriority);
    at(q.KeyPriority);
    at(q.TimesOpen);
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of n hexadecimal digits at s[i], or -1.
long hexAt(const std::string& s, std::size_t i, std::size_t n) {
    if (i + n > s.size()) return -1;
    long v = 0;
    for (std::size_t k = 0; k < n; ++k) {
        int d = hexDigit(s[i + k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

bool isControl(std::uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

}  // namespace

std::string GlobalAff::htmlUnescape(const std::string& str) {
    if (str.empty()) return str;
    // Percent escapes first: "%XX" is U+00XX, "%uXXXX" one UTF-16 unit (two
    // of them may pair into one character), both written out as UTF-8.
    std::string decoded;
    decoded.reserve(str.size());
    for (std::size_t i = 0; i < str.size();) {
        if (str[i] != '%') {
            // Text up to the next escape is copied as one run.
            const std::size_t run = std::min(str.find('%', i), str.size());
            decoded.append(str, i, run - i);
            i = run;
            continue;
        }
        if (i + 1 < str.size() && str[i + 1] == 'u') {
            long unit = hexAt(str, i + 2, 4);
            if (unit >= 0) {
                i += 6;
                auto cp = static_cast<std::uint32_t>(unit);
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    long low = i + 1 < str.size() && str[i] == '%' && str[i + 1] == 'u'
                                   ? hexAt(str, i + 2, 4)
                                   : -1;
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        i += 6;
                        korvel::appendUtf8(decoded, 0x10000 + ((cp - 0xD800) << 10) +
                                                        (static_cast<std::uint32_t>(low) - 0xDC00));
                    }
                    continue;  // a lone high surrogate is dropped
                }
                if ((cp >= 0xDC00 && cp <= 0xDFFF) || isControl(cp)) continue;
                korvel::appendUtf8(decoded, cp);
                continue;
            }
        }
        long byte = hexAt(str, i + 1, 2);
        if (byte >= 0) {
            i += 3;
            if (!isControl(static_cast<std::uint32_t>(byte)))
                korvel::appendUtf8(decoded, static_cast<std::uint32_t>(byte));
            continue;
        }
        decoded += str[i++];  // a percent sign without a valid escape stays
    }
    return korvel::htmlToPlainText(decoded);
}

std::string GlobalAff::getExtension(const std::string& url) {
    auto dot = url.rfind('.');
    return dot == std::string::npos ? url : url.substr(dot + 1);
}
