/*
 * Turns the entries of a PO or CSV translation into bytes in a container's code page, each tied to
 * the item its key numbers. A file is read whole, its code page is settled against the one asked
 * for, and then a TranslatedTextRule judges the entries one by one. The rule remembers which items
 * are already claimed and gathers problems instead of stopping at the first. So finish() has to
 * follow the last entry: it is what turns the gathered problems into one exception.
 */
#include "TranslatedTexts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "CsvFile.h"
#include "PoFile.h"

namespace zarn {

namespace {

// A character as the error message names it: itself, its code point and its place
// (counted in characters from 1, a surrogate pair being one).
std::string describeCharacter(std::u16string_view text, std::size_t index) {
    auto isHigh = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    auto isLow = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    char32_t codePoint = text[index];
    std::u16string_view shown = text.substr(index, 1);
    // A high surrogate with no low one after it is described as a single unit. For a pair such as
    // D83D DE00 the sum is 10000 + (3D << 10) + 200, which is U+1F600.
    if (isHigh(text[index]) && index + 1 < text.size() && isLow(text[index + 1])) {
        codePoint = 0x10000 + ((char32_t{text[index]} - 0xD800) << 10) +
                    (char32_t{text[index + 1]} - 0xDC00);
        shown = text.substr(index, 2);
    }
    std::size_t place = 1;
    // Only units before index are looked at, and the high half of a pair is not counted, so its
    // low half counts for both. With "a", a surrogate pair and then the bad character at index 3,
    // place goes from 1 to 2 for the "a" and to 3 for the pair.
    for (std::size_t i = 0; i < index; ++i) {
        if (!(isHigh(text[i]) && i + 1 < index && isLow(text[i + 1]))) ++place;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(codePoint));
    // Appended in order: a string put in front of another trips a false -Wrestrict of MinGW's
    // GCC 12.
    std::string description = "\"";
    description += utf8Of(shown);
    description += "\" (U+";
    description += hex;
    description += "), character " + std::to_string(place) + " of the translation,";
    return description;
}

// Digits only, as export writes the index; false for anything else. An index of more digits
// than any container has items stays a number, only larger than the largest one.
bool parseIndex(std::string_view key, std::uint64_t& index) {
    if (key.empty()) return false;
    constexpr std::uint64_t kBeyondAnyItem = std::uint64_t{1} << 40;
    std::uint64_t value = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') return false;
        // The cap is applied at every digit, so value * 10 + 9 stays far below the 64-bit limit
        // however long the key is. Leading zeros are accepted: "007" gives 7.
        value = std::min(value * 10 + static_cast<std::uint64_t>(c - '0'), kBeyondAnyItem);
    }
    index = value;
    return true;
}

}  // namespace

TranslationFormat translationFormatOfFile(const std::string& path) {
    // Judged by the path alone, so a wrong file name is refused before anything is opened.
    TranslationFormat format{};
    if (!translationFormatOf(path, format)) {
        throw TranslationError("\"" + path + "\" is neither a .po, .pot nor a .csv file");
    }
    return format;
}

TranslationFile readTranslationFile(const std::string& path) {
    TranslationFile file;
    // Whatever is not CSV is read as PO. The flag is kept because translatedTexts passes it on to
    // the rule, which treats PO texts differently.
    file.po = translationFormatOfFile(path) != TranslationFormat::Csv;
    file.entries = file.po ? readPo(path, &file.codePage) : readCsv(path, &file.codePage);
    return file;
}

std::string codePageOfTranslationFile(const std::string& path) {
    return readTranslationFile(path).codePage;
}

// The page asked for comes first, then the one the file names, then fallback. A page named in the
// file must be known even when another is asked for, and the two must agree, or the call throws.
CodePage codePageForTranslation(const std::optional<std::string>& given,
                                const std::string& named, const std::string& path,
                                const CodePage& fallback) {
    std::optional<CodePage> fromFile;
    if (!named.empty()) {
        fromFile = CodePage::byName(named);
        if (!fromFile) {
            throw TranslationError(path + ": the file names the code page \"" + named +
                                   "\", which is not a code page restext knows");
        }
    }
    if (!given) return fromFile ? *fromFile : fallback;
    const std::optional<CodePage> asked = CodePage::byName(*given);
    if (!asked) throw TranslationError("unknown code page: " + *given);
    // Compares the names the two pages report, not the strings they were looked up by.
    if (fromFile && fromFile->name() != asked->name()) {
        throw TranslationError(path + ": the file's texts are in " + fromFile->name() +
                               " (the file says so), but --codepage asks for " +
                               asked->name() + "; leave --codepage out or give " +
                               fromFile->name());
    }
    return *asked;
}

std::vector<TranslatedText> translatedTexts(const TranslationFile& file, const std::string& path,
                                            std::size_t itemCount, const CodePage& codePage) {
    TranslatedTextRule rule(path, itemCount, codePage, file.po);
    std::vector<TranslatedText> texts;
    texts.reserve(file.entries.size());
    TranslatedText text;
    for (const TranslationEntry& entry : file.entries) {
        // The one text is reused for every entry. It is moved out only when take returns true;
        // after false it may hold an index and line with no matching bytes.
        if (rule.take(entry.key, entry.translation, entry.fuzzy, entry.line, text))
            texts.push_back(std::move(text));
    }
    // Throws if any entry was refused, so the texts gathered so far are dropped and a caller gets
    // all of them or none.
    rule.finish();
    return texts;
}

namespace {

// Whether the page writes every ASCII character as its own byte, as most pages do.
bool keepsAscii(const CodePage& codePage) {
    std::u16string ascii;
    std::string expected;
    for (char16_t c = 0; c < 0x80; ++c) {
        ascii += c;
        expected += static_cast<char>(c);
    }
    std::string bytes;
    // The bytes are compared as well, since a page may be able to encode all 128 characters and
    // still give some of them other bytes. takeUtf8 relies on this to copy ASCII without encoding
    // it.
    return codePage.encode(ascii, bytes) && bytes == expected;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// m_translatedOnLine starts with a 0 for each item, meaning not yet claimed, so the lines passed
// in must count from 1.
TranslatedTextRule::TranslatedTextRule(const std::string& path, std::size_t itemCount,
                                       const CodePage& codePage, bool fromPo)
    : m_path(path),
      m_itemCount(itemCount),
      m_codePage(codePage),
      // Whether the page has a character of its own where a PO file writes the stand-in.
      m_replaceStandIn(fromPo &&
                       !codePage.canEncode(std::u16string(1, kPoReservedCharStandIn))),
      m_keepsAscii(keepsAscii(codePage)),
      m_translatedOnLine(itemCount, 0) {}

std::string TranslatedTextRule::where(std::string_view key, long line) const {
    // Built for a refused entry only: a million good ones cost no message each.
    // Appended in order, as describeCharacter is (GCC 12's false -Wrestrict).
    std::string place = m_path + ":" + std::to_string(line) + ": entry ";
    if (key.empty()) {
        place += "without an index";
    } else {
        place += '"';
        place += key;
        place += '"';
    }
    place += ": ";
    return place;
}

// Checks the key and reserves its item, noting a problem when either fails. On success text has
// its index and line, but its bytes are still for the caller to fill.
bool TranslatedTextRule::claim(std::string_view key, long line, TranslatedText& text) {
    std::uint64_t index = 0;
    if (!parseIndex(key, index)) {
        m_problems.push_back(where(key, line) + "the index must be a number");
        return false;
    }
    if (index >= m_itemCount) {
        // Quotes the key as written, because parseIndex may have capped the number.
        m_problems.push_back(where(key, line) + "the container has no item " + std::string(key) +
                             (m_itemCount == 0 ? " (it has no items)"
                                               : " (its items are 0 to " +
                                                     std::to_string(m_itemCount - 1) + ")"));
        return false;
    }
    if (m_translatedOnLine[index] != 0) {
        m_problems.push_back(where(key, line) + "item " + std::to_string(index) +
                             " is already given on line " +
                             std::to_string(m_translatedOnLine[index]));
        return false;
    }
    m_translatedOnLine[index] = line;
    text.index = static_cast<std::size_t>(index);
    text.line = line;
    return true;
}

bool TranslatedTextRule::take(std::string_view key, std::u16string_view translation, bool fuzzy,
                              long line, TranslatedText& text) {
    // claim runs first, so fuzzy and untranslated entries also reserve their item and have a bad
    // or repeated index reported. They then yield false with no problem noted, unlike a refused
    // entry.
    if (!claim(key, line, text) || fuzzy || translation.empty()) return false;
    std::u16string_view shown = translation;
    if (m_replaceStandIn && shown.find(kPoReservedCharStandIn) != shown.npos) {
        // Copied to a member because shown must outlive this block. It has to be a different
        // buffer from m_utf16, which translation views when the call comes from takeUtf8. One unit
        // replaces one unit, so badIndex fits either text.
        m_replaced = translation;
        std::replace(m_replaced.begin(), m_replaced.end(), kPoReservedCharStandIn,
                     kPoReservedChar);  // see writePo
        shown = m_replaced;
    }
    std::size_t badIndex = 0;
    if (!m_codePage.encode(shown, text.bytes, &badIndex)) {
        m_problems.push_back(where(key, line) + describeCharacter(shown, badIndex) +
                             " cannot be written in " + m_codePage.name());
        return false;
    }
    return true;
}

bool TranslatedTextRule::takeUtf8(std::string_view key, std::string_view translation, bool fuzzy,
                                  long line, TranslatedText& text) {
    // Plain ASCII on a page that keeps it needs neither UTF-16 nor encoding, as its bytes are
    // already the result. Everything else goes through take, which does its own claim; claiming
    // here first would make the entry look like a duplicate of itself.
    if (!m_keepsAscii || !isAscii(translation)) {
        utf16OfUtf8(translation, m_utf16);
        return take(key, m_utf16, fuzzy, line, text);
    }
    if (!claim(key, line, text) || fuzzy || translation.empty()) return false;
    text.bytes.assign(translation);
    return true;
}

void TranslatedTextRule::finish() const {
    if (m_problems.empty()) return;
    std::string message;
    for (const std::string& problem : m_problems) message += problem + "\n";
    message += "nothing written";
    throw TranslationError(message);
}

}  // namespace zarn
