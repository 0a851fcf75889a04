/*
 * Converts between UTF-8 and UTF-16 one code point at a time and stops at the first malformed
 * unit. utf8ToUtf16 and isValidUtf8 both step through the text with decodeUtf8, so they accept
 * exactly the same input; utf16ToUtf8 pairs surrogates itself. Results grow in a local string, so
 * a failure hands back no partial text.
 */
#include "Utf.h"

namespace zarn::utf {

namespace {

// Decodes the UTF-8 sequence at utf8[i]; 0 when it is not well-formed (the Unicode table of
// well-formed byte sequences), else its length.
std::size_t decodeUtf8(std::string_view utf8, std::size_t i, char32_t& codePoint) {
    const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(utf8[at]); };
    const unsigned char first = byteAt(i);
    if (first < 0x80) {
        codePoint = first;
        return 1;
    }
    std::size_t length = 0;
    // Bounds for the second byte only. Four lead bytes narrow them below; the third and fourth
    // bytes take the full range 80 to BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms of ASCII, so they fall through to the rejection,
    // as do stray continuation bytes 80 to BF.
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        codePoint = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        codePoint = first & 0x0F;
        if (first == 0xE0) low = 0xA0;   // no overlong forms
        if (first == 0xED) high = 0x9F;  // no surrogates
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        codePoint = first & 0x07;
        if (first == 0xF0) low = 0x90;   // no overlong forms
        if (first == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to length - 1 bytes past i. Callers keep i below
    // the size, so the subtraction cannot wrap.
    if (utf8.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byteAt(i + k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        codePoint = codePoint << 6 | (next & 0x3F);
    }
    return length;
}

}  // namespace

std::optional<std::u16string> utf8ToUtf16(std::string_view utf8, std::size_t* badIndex) {
    std::u16string utf16;
    // Enough for any input: a sequence of one to three bytes gives one unit, one of four bytes
    // gives two.
    utf16.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t codePoint = 0;
        const std::size_t length = decodeUtf8(utf8, i, codePoint);
        if (length == 0) {
            if (badIndex != nullptr) *badIndex = i;
            return std::nullopt;
        }
        if (codePoint < 0x10000) {
            utf16.push_back(static_cast<char16_t>(codePoint));
        } else {
            // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200
            // give DE00.
            codePoint -= 0x10000;
            utf16.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            utf16.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        }
        i += length;
    }
    return utf16;
}

std::optional<std::string> utf16ToUtf8(std::u16string_view utf16, std::size_t* badIndex) {
    std::string utf8;
    utf8.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t codePoint = utf16[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            // A pair must start with a high surrogate, so a low one standing first fails, as does
            // a high one at the end of the text.
            const bool paired = codePoint <= 0xDBFF && i + 1 < utf16.size() &&
                                utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF;
            if (!paired) {
                if (badIndex != nullptr) *badIndex = i;
                return std::nullopt;
            }
            // The reverse of the split above: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        if (codePoint < 0x80) {
            utf8.push_back(static_cast<char>(codePoint));
        } else if (codePoint < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | codePoint >> 6));
            utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else if (codePoint < 0x10000) {
            utf8.push_back(static_cast<char>(0xE0 | codePoint >> 12));
            utf8.push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xF0 | codePoint >> 18));
            utf8.push_back(static_cast<char>(0x80 | (codePoint >> 12 & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
    }
    return utf8;
}

bool isValidUtf8(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t codePoint = 0;
        const std::size_t length = decodeUtf8(utf8, i, codePoint);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace zarn::utf
