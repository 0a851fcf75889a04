// The Windows ANSI code page that a locale would have on Windows, for systems that name the
// locale in the environment (on Windows the system says it: GetACP, in ConverterWin32.cpp).

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "CodePage.h"

namespace zarn {

namespace {

constexpr std::string_view kWestern = "windows-1252";

// A locale name split as "language[_Script][_TERRITORY][.charset][@modifier]", '-' also
// separating; the charset and the modifier say nothing about the language.
struct LocaleName {
    std::string language;   // lower case, "" when the name has none
    std::string script;     // "Latn", "Cyrl", "Hant", ... or ""
    std::string territory;  // upper case or ""
};

bool isLetters(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

bool isDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return result;
}

std::string uppered(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return result;
}

LocaleName splitLocaleName(std::string_view name) {
    name = name.substr(0, name.find_first_of(".@"));
    LocaleName parts;
    if (name == "C" || name == "POSIX") {
        parts.language = "C";  // a language of its own, the Western page's
        return parts;
    }
    std::size_t field = 0;
    while (!name.empty()) {
        const std::size_t end = name.find_first_of("_-");
        const std::string_view piece = name.substr(0, end);
        name = end == std::string_view::npos ? std::string_view() : name.substr(end + 1);
        if (field == 0) {
            if ((piece.size() != 2 && piece.size() != 3) || !isLetters(piece)) return {};
            parts.language = lowered(piece);
        } else if (field == 1 && piece.size() == 4 && isLetters(piece)) {
            // Scripts are written as ISO 15924 spells them ("Latn"); any other spelling ends
            // the name there, as Qt's QLocale reads it.
            if (piece != uppered(piece.substr(0, 1)) + lowered(piece.substr(1))) break;
            parts.script = piece;
        } else if ((piece.size() == 2 && isLetters(piece)) ||
                   (piece.size() == 3 && isDigits(piece))) {
            parts.territory = uppered(piece);
            break;
        } else {
            break;
        }
        ++field;
    }
    return parts;
}

// Languages whose Windows page is not windows-1252, by their two- and three-letter codes (the
// bibliographic and the obsolete ones too). Serbian, Bosnian, Azerbaijani, Uzbek and Chinese
// are written in more than one script and decided by it.
struct LanguagePage {
    std::string_view codes;  // space-separated
    std::string_view page;
};
constexpr LanguagePage kLanguagePages[] = {
    {"ru rus uk ukr bg bul be bel mk mkd mac kk kaz ky kir mn mon tt tat ba bak tg tgk",
     "windows-1251"},
    {"pl pol cs ces cze sk slk slo hu hun sl slv hr hrv ro ron rum mo sq sqi alb tk tuk hsb dsb",
     "windows-1250"},
    {"el ell gre", "windows-1253"},
    {"tr tur", "windows-1254"},
    {"he heb iw", "windows-1255"},
    {"ar ara fa fas per ur urd ug uig", "windows-1256"},
    {"lt lit lv lav et est", "windows-1257"},
    {"vi vie", "windows-1258"},
    {"th tha", "windows-874"},
    {"ja jpn", "windows-932"},
    {"ko kor", "windows-949"},
};

bool listed(std::string_view codes, std::string_view code) {
    while (!codes.empty()) {
        const std::size_t end = codes.find(' ');
        if (codes.substr(0, end) == code) return true;
        if (end == std::string_view::npos) break;
        codes.remove_prefix(end + 1);
    }
    return false;
}

std::string_view pageOf(const LocaleName& locale) {
    const std::string& code = locale.language;
    const std::string& script = locale.script;
    if (listed("sr srp sh", code)) {
        // Cyrillic unless the script or Montenegro says Latin.
        if (script == "Latn") return "windows-1250";
        if (script == "Cyrl") return "windows-1251";
        return locale.territory == "ME" ? "windows-1250" : "windows-1251";
    }
    if (listed("bs bos", code)) return script == "Cyrl" ? "windows-1251" : "windows-1250";
    if (listed("az aze uz uzb", code)) return script == "Cyrl" ? "windows-1251" : "windows-1254";
    if (listed("zh zho chi", code)) {
        // Traditional script (Taiwan, Hong Kong, Macao) has its own page.
        if (script == "Hant") return "windows-950";
        if (script == "Hans") return "windows-936";
        return listed("TW HK MO", locale.territory) ? "windows-950" : "windows-936";
    }
    for (const LanguagePage& entry : kLanguagePages) {
        if (listed(entry.codes, code)) return entry.page;
    }
    return kWestern;
}

#ifndef _WIN32
// True when `candidate` names another language than `known`, or a script or territory that
// `known` does not have: it then says more about the user than `known` does.
bool contradicts(const LocaleName& candidate, const LocaleName& known) {
    if (!candidate.language.empty() && candidate.language != known.language) return true;
    if (!candidate.script.empty() && candidate.script != known.script) return true;
    return !candidate.territory.empty() && candidate.territory != known.territory;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
#endif

}  // namespace

std::string CodePage::localeDefaultNameFor(std::string_view localeName) {
    return std::string(pageOf(splitLocaleName(localeName)));
}

#ifndef _WIN32
// The locale of the user's messages, as the C library reads it: LC_ALL over LC_MESSAGES over
// LANG; a first LANGUAGE entry that says more or otherwise wins, unless the locale is "C".
std::string CodePage::localeDefaultName() {
    std::string locale = environment("LC_ALL");
    if (locale.empty()) locale = environment("LC_MESSAGES");
    if (locale.empty()) locale = environment("LANG");
    if (locale.empty() || locale == "C" || locale == "POSIX") return std::string(kWestern);
    const std::string languages = environment("LANGUAGE");
    const std::string first = languages.substr(0, languages.find(':'));
    if (!first.empty() && contradicts(splitLocaleName(first), splitLocaleName(locale))) {
        return localeDefaultNameFor(first);
    }
    return localeDefaultNameFor(locale);
}
#endif

}  // namespace zarn
