// The visible marks: every byte shows as one character of its own and comes back unchanged.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CodePage.h"
#include "VisibleText.h"

namespace zarn {
namespace {

CodePage page(const char* name) {
    auto codePage = CodePage::byName(name);
    EXPECT_TRUE(codePage.has_value()) << name;
    return codePage.value();
}

class EveryWindowsPage : public testing::TestWithParam<const char*> {};

TEST_P(EveryWindowsPage, EveryByteShowsAsACharacterOfItsOwnAndComesBack) {
    const CodePage codePage = page(GetParam());
    std::set<char16_t> seen;
    for (int value = 0; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        const std::u16string shown = VisibleText::shownBytes(byte, codePage);
        ASSERT_EQ(shown.size(), 1u) << "byte " << value;
        EXPECT_FALSE(VisibleText::isInvisible(shown[0])) << "byte " << value;
        EXPECT_TRUE(seen.insert(shown[0]).second) << "byte " << value;
        std::string back;
        ASSERT_TRUE(codePage.encode(VisibleText::decoded(shown, codePage), back)) << value;
        EXPECT_EQ(back, byte);
    }
    // No page holds a mark as a character of its own: a mark always means its byte.
    for (char16_t mark = VisibleText::kByteMarkBase; mark <= 0x28FF; ++mark)
        EXPECT_FALSE(codePage.canEncode(std::u16string(1, mark))) << int(mark);
    for (const char16_t mark : {VisibleText::kLineFeedMark, VisibleText::kCarriageReturnMark,
                                VisibleText::kTabMark, VisibleText::kZeroByteMark})
        EXPECT_FALSE(codePage.canEncode(std::u16string(1, mark))) << int(mark);
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryWindowsPage,
                         testing::Values("windows-874", "windows-1250", "windows-1251",
                                         "windows-1252", "windows-1253", "windows-1254",
                                         "windows-1255", "windows-1256", "windows-1257",
                                         "windows-1258", "windows-932", "windows-936",
                                         "windows-949", "windows-950"));

TEST(VisibleText, MarksStandForTheirBytes) {
    const CodePage cp1252 = page("windows-1252");
    const struct {
        std::string bytes;
        std::u16string shown;
    } cases[] = {
        {"plain text", u"plain text"},
        {"a\nb\r\n\tc", u"a\u21B5b\u21A4\u21B5\u21E5c"},
        {std::string("\0end", 4), u"\u2205end"},
        {"\x01\x1B\x7F", u"\u2801\u281B\u287F"},
        // 0x81 has no character in windows-1252; 0xAD is the soft hyphen, which takes no room.
        {"\x81\xAD", u"\u2881\u28AD"},
        {"caf\xE9", u"caf\u00E9"},
    };
    for (const auto& [bytes, shown] : cases) {
        EXPECT_EQ(VisibleText::shownBytes(bytes, cp1252), shown);
        std::string back;
        ASSERT_TRUE(cp1252.encode(VisibleText::decoded(shown, cp1252), back));
        EXPECT_EQ(back, bytes);
    }
}

TEST(VisibleText, ControlBytesTakeTheirByteFromThePage) {
    // The right-to-left mark is byte 0xFE in windows-1255, the zero-width non-joiner 0x9D in
    // windows-1256; each shows as the pattern of its own byte.
    EXPECT_EQ(VisibleText::shownBytes("\xFE", page("windows-1255")), u"\u28FE");
    EXPECT_EQ(VisibleText::shownBytes("\x9D", page("windows-1256")), u"\u289D");
}

TEST(VisibleText, AByteMarkThePageDoesNotUseStaysItselfAndIsRefused) {
    const CodePage cp1252 = page("windows-1252");
    // 0x41 is the letter A, which shows as itself: its pattern marks nothing in this page.
    const std::u16string typed = u"x\u2841";
    EXPECT_EQ(VisibleText::decoded(typed, cp1252), typed);
    EXPECT_FALSE(cp1252.canEncode(VisibleText::decoded(typed, cp1252)));
    EXPECT_EQ(VisibleText::unmarked(u'\u2841', cp1252), u'\u2841');
    EXPECT_EQ(VisibleText::unmarked(u'\u2801', cp1252), u'\u0001');
}

TEST(VisibleText, InvisibleCharacters) {
    for (const char16_t c : {u'\u0000', u'\u001F', u'\u007F', u'\u009F', u'\u00AD', u'\u200E',
                             u'\u202E', u'\uFEFF', u'\uE000', u'\uF7D2', u'\uF8FF'})
        EXPECT_TRUE(VisibleText::isInvisible(c)) << int(c);
    for (const char16_t c :
         {u' ', u'A', u'\u00A0', u'\u00AE', u'\u2010', u'\u2400', u'\uF900', u'\uFFFD'})
        EXPECT_FALSE(VisibleText::isInvisible(c)) << int(c);
}

}  // namespace
}  // namespace zarn
