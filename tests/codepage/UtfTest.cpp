/*
 * Converts text between UTF-8 and UTF-16 and checks that ill-formed input is refused rather than
 * repaired. Each test walks a table: valid rows must convert in both directions, and refused rows
 * must give no value and the index where the bad sequence starts. For UTF-8, isValidUtf8 has to
 * agree with the converter on every row.
 */
#include <gtest/gtest.h>

#include "Utf.h"

namespace zarn::utf {
namespace {

TEST(Utf, WellFormedTextConvertsBothWays) {
    const struct {
        std::string_view utf8;
        std::u16string_view utf16;
    } cases[] = {
        {"", u""},
        {"plain ASCII\n", u"plain ASCII\n"},
        {std::string_view("\0", 1), std::u16string_view(u"\0", 1)},
        {"Caf\xC3\xA9 \xE2\x82\xAC", u"Café €"},                // two and three bytes
        {"\xF0\x9F\x98\x80", u"\U0001F600"},                    // a surrogate pair
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"},  // the last code points
        {"\xEE\x80\x80\xEF\x9F\x92", u"\uE000\uF7D2"},          // private use
    };
    for (const auto& c : cases) {
        // An optional equals a plain string only when it holds a value, so this also fails on a
        // refusal.
        EXPECT_EQ(utf8ToUtf16(c.utf8), std::u16string(c.utf16));
        EXPECT_EQ(utf16ToUtf8(c.utf16), std::string(c.utf8));
        EXPECT_TRUE(isValidUtf8(c.utf8));
    }
}

TEST(Utf, IllFormedUtf8IsRefusedAtItsFirstBadByte) {
    const struct {
        std::string_view utf8;
        std::size_t badIndex;
    } cases[] = {
        {"ab\x80", 2},            // a continuation byte alone
        {"\xC0\xAF", 0},          // overlong '/'
        {"x\xE0\x80\xAF", 1},     // overlong, three bytes
        {"\xED\xA0\x80", 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
        {"\xF5\x80\x80\x80", 0},  // no such lead byte
        {"ok\xE2\x82", 2},        // cut short
        {"\xE2\x82x", 0},         // cut short by another character
        {"\xFF", 0},
    };
    for (const auto& c : cases) {
        std::size_t badIndex = 99;
        EXPECT_FALSE(utf8ToUtf16(c.utf8, &badIndex).has_value());
        // The index marks the start of the sequence, not the byte where it breaks: "ok\xE2\x82"
        // gives 2, although the text ends at 4.
        EXPECT_EQ(badIndex, c.badIndex);
        EXPECT_FALSE(isValidUtf8(c.utf8));
    }
}

TEST(Utf, UnpairedSurrogatesAreRefused) {
    const struct {
        std::u16string_view utf16;
        std::size_t badIndex;
    } cases[] = {
        {u"a\xD800", 1},
        {u"\xDC00x", 0},
        {u"ab\xD83D\x0041", 2},
        {u"\xDE00\xD83D", 0},
    };
    // A high surrogate must be followed directly by a low one. In the third row D83D at index 2
    // meets an "A"; in the last the halves are reversed, so the low one at 0 is already unpaired.
    for (const auto& c : cases) {
        std::size_t badIndex = 99;
        EXPECT_FALSE(utf16ToUtf8(c.utf16, &badIndex).has_value());
        EXPECT_EQ(badIndex, c.badIndex);
    }
}

}  // namespace
}  // namespace zarn::utf
