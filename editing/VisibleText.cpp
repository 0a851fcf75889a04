#include "VisibleText.h"

#include <algorithm>
#include <iterator>

namespace zarn::VisibleText {

namespace {

constexpr char16_t kByteMarkLast = kByteMarkBase + 0xFF;

struct Range {
    char16_t first;
    char16_t last;
};

// The format characters (general category Cf) of the Basic Multilingual Plane.
constexpr Range kFormatCharacters[] = {
    {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C}, {0x06DD, 0x06DD}, {0x070F, 0x070F},
    {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x180E, 0x180E}, {0x200B, 0x200F}, {0x202A, 0x202E},
    {0x2060, 0x2064}, {0x2066, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB},
};

}  // namespace

bool isInvisible(char16_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;  // control characters
    if (c >= 0xE000 && c <= 0xF8FF) return true;            // private use
    const auto after = std::upper_bound(std::begin(kFormatCharacters), std::end(kFormatCharacters),
                                        c, [](char16_t v, const Range& r) { return v < r.first; });
    return after != std::begin(kFormatCharacters) && c <= std::prev(after)->last;
}

char16_t markOf(char16_t c, const CodePage& codePage) {
    switch (c) {
        case u'\n':
            return kLineFeedMark;
        case u'\r':
            return kCarriageReturnMark;
        case u'\t':
            return kTabMark;
        case CodePage::kZeroByteSymbol:  // no font of a plain desktop has its glyph
            return kZeroByteMark;
        default:
            break;
    }
    if (!isInvisible(c)) return 0;
    // Each such character is one byte of the page, shown by that byte's pattern. The byte comes
    // from the page, which need not give a control byte the same value.
    std::string byte;
    if (codePage.encode(std::u16string_view(&c, 1), byte) && byte.size() == 1)
        return static_cast<char16_t>(kByteMarkBase + static_cast<unsigned char>(byte[0]));
    return 0;
}

char16_t unmarked(char16_t c, const CodePage& codePage) {
    switch (c) {
        case kLineFeedMark:
            return u'\n';
        case kCarriageReturnMark:
            return u'\r';
        case kTabMark:
            return u'\t';
        case kZeroByteMark:
            return CodePage::kZeroByteSymbol;
        default:
            break;
    }
    if (c < kByteMarkBase || c > kByteMarkLast) return c;
    // The character this page gives the byte, if that is a character shown by this mark.
    const std::string byte(1, static_cast<char>(c - kByteMarkBase));
    const std::u16string pageChar = codePage.decode(byte);
    if (pageChar.size() == 1 && markOf(pageChar[0], codePage) == c) return pageChar[0];
    return c;
}

std::u16string shown(std::u16string decoded, const CodePage& codePage) {
    for (char16_t& c : decoded) {
        if (const char16_t mark = markOf(c, codePage)) c = mark;
    }
    return decoded;
}

std::u16string shownBytes(std::string_view bytes, const CodePage& codePage) {
    return shown(codePage.decode(bytes), codePage);
}

std::u16string decoded(std::u16string shown, const CodePage& codePage) {
    for (char16_t& c : shown) {
        if (isMark(c)) c = unmarked(c, codePage);
    }
    return shown;
}

bool isMark(char16_t c) {
    return c == kLineFeedMark || c == kCarriageReturnMark || c == kTabMark || c == kZeroByteMark ||
           (c >= kByteMarkBase && c <= kByteMarkLast);
}

}  // namespace zarn::VisibleText
