#include "Placeholders.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "Utf.h"

namespace zarn {

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isOneOf(char16_t c, std::u16string_view set) { return set.find(c) != set.npos; }

std::size_t skipDigits(std::u16string_view text, std::size_t at) {
    while (at < text.size() && isDigit(text[at])) ++at;
    return at;
}

// The length of the printf conversion that starts with the "%" at text[at], 0 for none.
std::size_t printfLength(std::u16string_view text, std::size_t at) {
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == u'%') return 2;
    // An argument number "N$".
    const std::size_t digitsEnd = skipDigits(text, i);
    if (digitsEnd > i && digitsEnd < text.size() && text[digitsEnd] == u'$') i = digitsEnd + 1;
    while (i < text.size() && isOneOf(text[i], u"-+#0'")) ++i;
    if (i < text.size() && text[i] == u'*') {
        ++i;
    } else {
        i = skipDigits(text, i);
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        if (i < text.size() && text[i] == u'*') {
            ++i;
        } else {
            i = skipDigits(text, i);
        }
    }
    for (const std::u16string_view length : {u"hh", u"ll", u"h", u"l", u"L", u"q", u"j", u"z",
                                             u"t"}) {
        if (text.substr(i, length.size()) == length) {
            i += length.size();
            break;
        }
    }
    if (i < text.size() && isOneOf(text[i], u"diouxXfFeEgGaAcspn")) return i + 1 - at;
    return 0;
}

// The length of the numbered brace "{N}" that starts at text[at], 0 for none.
std::size_t braceLength(std::u16string_view text, std::size_t at) {
    const std::size_t digitsEnd = skipDigits(text, at + 1);
    if (digitsEnd == at + 1 || digitsEnd >= text.size() || text[digitsEnd] != u'}') return 0;
    return digitsEnd + 1 - at;
}

// The length of the game code "^X..." that starts at text[at], 0 for none.
std::size_t gameCodeLength(std::u16string_view text, std::size_t at) {
    const std::size_t i = at + 1;
    if (i >= text.size()) return 0;
    if (text[i] == u'^') return 2;
    if (!isAsciiLetter(text[i]) && !isDigit(text[i])) return 0;
    return skipDigits(text, i + 1) - at;
}

std::size_t lineBreakLength(std::u16string_view text, std::size_t at) {
    if (text[at] == u'\n') return 1;
    if (text[at] != u'\r') return 0;
    return at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
}

// The length of the placeholder that starts at text[at], 0 for none.
std::size_t placeholderLength(std::u16string_view text, std::size_t at) {
    switch (text[at]) {
        case u'%':
            return printfLength(text, at);
        case u'{':
            return braceLength(text, at);
        case u'^':
            return gameCodeLength(text, at);
        default:
            return lineBreakLength(text, at);
    }
}

// Each placeholder as the user reads it: line breaks as \n and \r.
std::string shown(const std::u16string& placeholder) {
    std::string out;
    for (const char16_t c : placeholder) {
        if (c == u'\n') {
            out += "\\n";
        } else if (c == u'\r') {
            out += "\\r";
        } else {
            out += utf::utf16ToUtf8(std::u16string_view(&c, 1)).value_or("?");
        }
    }
    return out;
}

void appendList(std::string& out, const char* label, const std::vector<std::u16string>& items) {
    if (items.empty()) return;
    if (!out.empty()) out += "; ";
    out += label;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += i == 0 ? " " : ", ";
        out += shown(items[i]);
    }
}

// The characters that may start a placeholder ('%', '{', '^' and line breaks), one bit each
// among the first 128: one test a character in the scan of a million texts.
constexpr std::uint64_t kStartsBelow64 =
    (std::uint64_t{1} << u'%') | (std::uint64_t{1} << u'\n') | (std::uint64_t{1} << u'\r');
constexpr std::uint64_t kStartsFrom64 =
    (std::uint64_t{1} << (u'{' - 64)) | (std::uint64_t{1} << (u'^' - 64));

bool mayStartPlaceholder(char16_t c) {
    if (c >= 128) return false;
    const std::uint64_t bits = c < 64 ? kStartsBelow64 : kStartsFrom64;
    return ((bits >> (c & 63)) & 1) != 0;
}

// Calls visit(placeholder) for each placeholder of text, in order.
template <typename Visit>
void forEachPlaceholder(std::u16string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = mayStartPlaceholder(text[i]) ? placeholderLength(text, i) : 0;
        if (length == 0) {
            ++i;
            continue;
        }
        visit(text.substr(i, length));
        i += length;
    }
}

// The placeholders of text, sorted: two texts carry the same placeholders when these are equal.
void sortedPlaceholders(std::u16string_view text, std::vector<std::u16string_view>& out) {
    out.clear();
    forEachPlaceholder(text,
                       [&out](std::u16string_view placeholder) { out.push_back(placeholder); });
    std::sort(out.begin(), out.end());
}

}  // namespace

std::vector<std::u16string> placeholdersOf(std::u16string_view text) {
    std::vector<std::u16string> found;
    forEachPlaceholder(
        text, [&found](std::u16string_view placeholder) { found.emplace_back(placeholder); });
    return found;
}

bool placeholdersAgree(std::u16string_view original, std::u16string_view translation) {
    // Views into the texts, compared as sorted lists: no copy of any placeholder, no map. The
    // lists keep their room from call to call.
    thread_local std::vector<std::u16string_view> inOriginal;
    thread_local std::vector<std::u16string_view> inTranslation;
    sortedPlaceholders(original, inOriginal);
    sortedPlaceholders(translation, inTranslation);
    return inOriginal == inTranslation;
}

bool isPrintfFormat(std::u16string_view text) {
    bool conversion = false;
    for (std::size_t i = text.find(u'%'); i != text.npos; i = text.find(u'%', i)) {
        const std::size_t length = printfLength(text, i);
        if (length == 0) return false;
        conversion = conversion || text[i + 1] != u'%';
        i += length;
    }
    return conversion;
}

PlaceholderCheck checkPlaceholders(std::u16string_view original, std::u16string_view translation) {
    const std::vector<std::u16string> inOriginal = placeholdersOf(original);
    const std::vector<std::u16string> inTranslation = placeholdersOf(translation);
    std::map<std::u16string, long> originalCount;
    std::map<std::u16string, long> translationCount;
    for (const std::u16string& placeholder : inOriginal) ++originalCount[placeholder];
    for (const std::u16string& placeholder : inTranslation) ++translationCount[placeholder];

    // Each side's surplus over the other, in the order of its own text.
    const auto surplusOf = [](const std::vector<std::u16string>& side,
                              std::map<std::u16string, long> own,
                              const std::map<std::u16string, long>& other) {
        std::vector<std::u16string> surplus;
        for (const std::u16string& placeholder : side) {
            const auto match = other.find(placeholder);
            const long matched = match == other.end() ? 0 : match->second;
            if (own[placeholder]-- <= matched) continue;
            surplus.push_back(placeholder);
        }
        return surplus;
    };
    PlaceholderCheck check;
    check.lost = surplusOf(inOriginal, originalCount, translationCount);
    check.added = surplusOf(inTranslation, translationCount, originalCount);
    return check;
}

std::string PlaceholderCheck::describe() const {
    std::string out;
    appendList(out, "lost", lost);
    appendList(out, "added", added);
    return out;
}

}  // namespace zarn
