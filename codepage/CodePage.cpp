#include "CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "Converter.h"

namespace zarn {

struct CodePage::Tables {
    // bytesOfChar values at or above this are two-byte sequences: kPair | lead << 8 | trail.
    static constexpr std::int32_t kPair = 0x10000;

    std::string name;
    bool doubleByte = false;
    // A byte on its own: the page's character, or a stand-in (also for a lead byte that no
    // valid trail byte follows).
    std::array<char16_t, 256> charOfByte{};
    std::array<bool, 256> leadByte{};
    // Double-byte pages: the character of lead << 8 | trail, 0 when the two bytes are not one
    // character that converts back to exactly them.
    std::vector<char16_t> charOfPair;
    // The byte (below kPair) or byte pair that decodes to a character, -1 for none.
    std::vector<std::int32_t> bytesOfChar = std::vector<std::int32_t>(0x10000, -1);

    bool assign(char16_t shown, std::int32_t bytes) {
        if (bytesOfChar[shown] >= 0) return false;
        bytesOfChar[shown] = bytes;
        return true;
    }
};

namespace {

using codepage::Converter;
using codepage::Decoded;
using codepage::PageWidth;

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Where ICU's tables and Windows' differ for a byte on its own, the two editions follow
// Windows: Microsoft's tables as the Win32 conversions (and Wine's) give them.
struct ByteOverride {
    std::string_view page;
    unsigned char byte;
    char16_t shown;  // 0: the page has no character for it
};
constexpr ByteOverride kWindowsBytes[] = {
    {"windows-1253", 0xAA, 0},          // unassigned in Windows' table, U+00AA in ICU's
    {"windows-1255", 0xCA, u'\u05BA'},  // HOLAM HASER FOR VAV, missing from ICU's table
    {"windows-437", 0xE6, u'\u00B5'},   // MICRO SIGN, ICU has GREEK SMALL LETTER MU
    {"windows-852", 0xAA, u'\u00AC'},   // NOT SIGN, missing from ICU's table
    {"KOI8-U", 0xAE, u'\u045E'},        // Windows' KOI8-U has the Belarusian short U
    {"KOI8-U", 0xBE, u'\u040E'},        // where ICU's has box drawings
};

// Whether the page is one of Windows' own (ANSI and double-byte pages, "windows-1252",
// "windows-932"): their tables leave the bytes 0x80-0x9F they do not use unassigned, and the
// converters only give such a byte the C1 control of the same value to carry it through.
// (ISO 8859 pages put the C1 controls there by their standard: those are characters.)
bool isWindowsPage(const std::string& page) { return page.starts_with("windows-"); }

// The character of a byte on its own, the same on both systems: the control bytes are their
// own controls (ICU's IBM-derived tables swap 0x1A, 0x1C and 0x7F around, Windows never
// does). A byte has no character when the converter gives none, a private-use character
// (Windows gives some unassigned bytes one, U+F8C1 for 0xDB in windows-874, where ICU and
// Wine have none), or, in a Windows page, the C1 control of its own value (0x81 in
// windows-1252, 0x98 in windows-1251): every such byte is then held one way, as U+F700 + byte.
Decoded decodeByte(Converter& converter, const std::string& page, unsigned char byte,
                   char16_t& shown) {
    for (const ByteOverride& entry : kWindowsBytes) {
        if (entry.page == page && entry.byte == byte) {
            shown = entry.shown;
            return shown != 0 ? Decoded::Char : Decoded::Undefined;
        }
    }
    const char source = static_cast<char>(byte);
    const Decoded decoded = converter.decodeOne(std::string_view(&source, 1), shown);
    if (decoded != Decoded::Char) return decoded;
    const auto isSwappedControl = [](unsigned value) {
        return value == 0x1A || value == 0x1C || value == 0x7F;
    };
    if (isSwappedControl(byte) && isSwappedControl(shown)) shown = byte;
    if (shown >= 0xE000 && shown <= 0xF8FF) return Decoded::Undefined;
    if (byte >= 0x80 && byte <= 0x9F && shown == byte && isWindowsPage(page)) {
        return Decoded::Undefined;
    }
    return Decoded::Char;
}

std::shared_ptr<CodePage::Tables> tablesOf(Converter& converter, PageWidth width) {
    using Tables = CodePage::Tables;
    auto tables = std::make_shared<Tables>();
    tables->name = converter.standardName();
    tables->doubleByte = width == PageWidth::Double;
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        char16_t shown = static_cast<char16_t>(CodePage::kUndefinedByteBase + byte);
        char16_t pageChar = 0;
        if (byte == 0) {
            shown = CodePage::kZeroByteSymbol;
        } else {
            switch (decodeByte(converter, tables->name, byte, pageChar)) {
                case Decoded::Char:
                    // Two bytes of one character could not both survive a round trip.
                    if (tables->bytesOfChar[pageChar] < 0) shown = pageChar;
                    break;
                case Decoded::Incomplete:
                    tables->leadByte[byte] = true;
                    break;
                case Decoded::Undefined:
                    break;
            }
        }
        tables->charOfByte[byte] = shown;
        if (!tables->assign(shown, byte)) return nullptr;  // a page using U+F7xx
    }
    if (tables->doubleByte) {
        tables->charOfPair.assign(0x10000, 0);
        for (int lead = 1; lead < 256; ++lead) {
            if (!tables->leadByte[std::size_t(lead)]) continue;
            for (int trail = 1; trail < 256; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const std::string_view bytes(pair, 2);
                char16_t shown = 0;
                if (converter.decodeOne(bytes, shown) != Decoded::Char) continue;
                if (!converter.encodesTo(shown, bytes)) continue;
                const std::int32_t code = lead << 8 | trail;
                if (tables->assign(shown, Tables::kPair | code)) {
                    tables->charOfPair[std::size_t(code)] = shown;
                }
            }
        }
    }
    tables->bytesOfChar[0] = 0;  // U+0000, should it ever get into a text
    return tables;
}

}  // namespace

CodePage::CodePage(std::shared_ptr<const Tables> tables) : tables_(std::move(tables)) {}

std::optional<CodePage> CodePage::byName(std::string_view name) {
    const std::string_view given = trimmed(name);
    if (given.empty()) return std::nullopt;
    std::vector<std::string> candidates;
    const bool allDigits =
        std::all_of(given.begin(), given.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (allDigits) {
        candidates.push_back("windows-" + std::string(given));
        candidates.push_back("cp" + std::string(given));
    }
    candidates.emplace_back(given);

    for (const std::string& candidate : candidates) {
        const std::unique_ptr<Converter> converter = codepage::openConverter(candidate);
        if (!converter) continue;
        const PageWidth width = converter->width();
        if (width == PageWidth::Unsupported) return std::nullopt;
        std::shared_ptr<const Tables> tables = tablesOf(*converter, width);
        if (!tables) return std::nullopt;
        return CodePage(std::move(tables));
    }
    return std::nullopt;
}

std::string CodePage::name() const { return tables_->name; }

std::u16string CodePage::decode(std::string_view bytes) const {
    std::u16string text;
    decode(bytes, text);
    return text;
}

void CodePage::decode(std::string_view bytes, std::u16string& text) const {
    const Tables& tables = *tables_;
    text.clear();
    text.reserve(bytes.size());
    if (!tables.doubleByte) {
        text.resize(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            text[i] = tables.charOfByte[static_cast<unsigned char>(bytes[i])];
        return;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (tables.leadByte[byte] && i + 1 < bytes.size()) {
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            const char16_t pairChar = tables.charOfPair[std::size_t(byte << 8 | trail)];
            if (pairChar != 0) {
                text.push_back(pairChar);
                ++i;
                continue;
            }
        }
        text.push_back(tables.charOfByte[byte]);
    }
}

bool CodePage::encode(std::u16string_view text, std::string& out, std::size_t* badIndex) const {
    const Tables& tables = *tables_;
    out.clear();
    out.reserve(text.size());
    std::vector<std::size_t> startOfChar;  // double-byte pages: where each character's bytes begin
    if (tables.doubleByte) startOfChar.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::int32_t bytes = tables.bytesOfChar[text[i]];
        if (bytes < 0) {
            if (badIndex != nullptr) *badIndex = i;
            return false;
        }
        if (tables.doubleByte) startOfChar.push_back(out.size());
        if (bytes >= Tables::kPair) {
            out.push_back(static_cast<char>((bytes >> 8) & 0xFF));
            out.push_back(static_cast<char>(bytes & 0xFF));
        } else {
            out.push_back(static_cast<char>(bytes));
        }
    }
    if (!tables.doubleByte) return true;

    // A stand-in for a lone lead byte followed by a character whose byte completes it would be
    // read back as another character: refused, so that what is shown is what the file holds.
    const std::u16string readBack = decode(out);
    if (readBack == text) return true;
    const std::size_t differs = std::size_t(
        std::mismatch(text.begin(), text.end(), readBack.begin(), readBack.end()).first -
        text.begin());
    if (badIndex != nullptr) *badIndex = differs;
    out.resize(startOfChar[differs]);
    return false;
}

bool CodePage::canEncode(std::u16string_view text) const {
    std::string bytes;
    return encode(text, bytes);
}

}  // namespace zarn
