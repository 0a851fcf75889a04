#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "CodePage.h"

namespace zarn {
namespace {

// An unknown name is reported with its text, and value() then throws on the empty optional, so the
// calling test ends here. EXPECT is needed because the ASSERT macros return void and cannot be
// used in a function that returns a page.
CodePage page(const char* name) {
    auto codePage = CodePage::byName(name);
    EXPECT_TRUE(codePage.has_value()) << name;
    return codePage.value();
}

std::string allByteValues() {
    std::string bytes;
    // The counter is an int because an eight-bit one would wrap before reaching 256. The result
    // starts with a zero byte, so its length must travel with it as a std::string.
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
    return bytes;
}

class EveryPage : public testing::TestWithParam<const char*> {};

TEST_P(EveryPage, AllByteValuesSurviveDecodeAndEncode) {
    const CodePage codePage = page(GetParam());
    std::set<char16_t> shown;
    for (int value = 0; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        const std::u16string text = codePage.decode(byte);
        // A lead byte of a double-byte page, decoded alone, must also give exactly one unit: 0x93
        // in windows-932 becomes U+F793. Stopping here keeps text[0] below from reading a missing
        // character.
        ASSERT_EQ(text.size(), 1) << "byte " << value;
        shown.insert(text[0]);
        std::string encoded;
        ASSERT_TRUE(codePage.encode(text, encoded)) << "byte " << value;
        EXPECT_EQ(encoded, byte);
    }
    // The set drops duplicates, so 256 entries mean that no two bytes decode to the same
    // character. A shared one could encode back to only one of them.
    EXPECT_EQ(shown.size(), 256u) << "one character a byte";

    // Now all the bytes in one string. In a double-byte page neighbours may join into one
    // character, so the decoded length is not fixed and only the bytes are compared.
    const std::string bytes = allByteValues();
    std::string encoded;
    ASSERT_TRUE(codePage.encode(codePage.decode(bytes), encoded));
    EXPECT_EQ(encoded, bytes);

    // Decoded into a string that held a longer text: only the new text is left.
    std::u16string reused(600, u'x');
    codePage.decode(bytes, reused);
    EXPECT_EQ(reused, codePage.decode(bytes));
}

TEST_P(EveryPage, ZeroByteIsAVisibleSymbol) {
    const CodePage codePage = page(GetParam());
    const std::string bytes("A\0B\0", 4);
    EXPECT_EQ(codePage.decode(bytes), u"A\u2400B\u2400");
    std::string encoded;
    ASSERT_TRUE(codePage.encode(codePage.decode(bytes), encoded));
    EXPECT_EQ(encoded, bytes);
}

INSTANTIATE_TEST_SUITE_P(WindowsAndOthers, EveryPage,
                         testing::Values("windows-874", "windows-1250", "windows-1251",
                                         "windows-1252", "windows-1253", "windows-1254",
                                         "windows-1255", "windows-1256", "windows-1257",
                                         "windows-1258", "windows-932", "windows-936",
                                         "windows-949", "windows-950", "KOI8-R", "ISO-8859-5",
                                         "cp437"));

class DoubleBytePage : public testing::TestWithParam<const char*> {};

// Every two-byte sequence, valid character or not, comes back as it was; so does a lone lead
// byte at the end of a text.
TEST_P(DoubleBytePage, EveryBytePairSurvivesDecodeAndEncode) {
    const CodePage codePage = page(GetParam());
    for (int lead = 0; lead < 256; ++lead) {
        // Builds lead, 0, lead, 1 and so on up to 255, then one more lead: 513 bytes in all. Where
        // lead does not start a pair, a trail may itself be a lead byte and join the byte after
        // it, so the pairing can shift; the bytes must still return unchanged.
        std::string bytes;
        for (int trail = 0; trail < 256; ++trail) {
            bytes += static_cast<char>(lead);
            bytes += static_cast<char>(trail);
        }
        bytes += static_cast<char>(lead);
        std::string encoded;
        ASSERT_TRUE(codePage.encode(codePage.decode(bytes), encoded)) << "lead " << lead;
        ASSERT_EQ(encoded, bytes) << "lead " << lead;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, DoubleBytePage,
                         testing::Values("windows-932", "windows-936", "windows-949",
                                         "windows-950"));

TEST(CodePageDoubleByte, CharactersAndLoneLeadBytes) {
    const struct {
        const char* page;
        const char* bytes;
        const char16_t* text;
    } cases[] = {
        {"windows-932", "\x93\xFA\x96\x7B\xB1", u"日本\uFF71"},  // half-width katakana: one byte
        {"windows-936", "\xD6\xD0\xCE\xC4", u"中文"},
        {"windows-949", "\xC7\xD1", u"한"},
        {"windows-950", "\xA4\xA4", u"中"},
        {"windows-932", "a\x93", u"a\uF793"},      // a lead byte at the end
        {"windows-932", "\x93\x0A", u"\uF793\n"},  // a lead byte before a line break
    };
    // In the first case 0x93 0xFA and 0x96 0x7B each form one kanji, and 0xB1 stands alone as
    // U+FF71. A trail byte may thus lie in the ASCII range (0x7B is "{"), but 0x0A is no trail
    // byte, so the line break after 0x93 stays a character of its own.
    for (const auto& c : cases) {
        const CodePage codePage = page(c.page);
        EXPECT_EQ(codePage.decode(c.bytes), c.text) << c.page;
        std::string encoded;
        ASSERT_TRUE(codePage.encode(c.text, encoded)) << c.page;
        EXPECT_EQ(encoded, c.bytes) << c.page;
    }
}

TEST(CodePageDoubleByte, RefusesALeadByteStandInThatWouldJoinTheNextCharacter) {
    const CodePage japanese = page("windows-932");
    // 0x93 then "@" (0x40) would read back as one kanji.
    const std::u16string text = u"x\uF793@";
    std::string out;
    std::size_t badIndex = 99;
    EXPECT_FALSE(japanese.encode(text, out, &badIndex));
    EXPECT_EQ(badIndex, 1);
    EXPECT_EQ(out, "x");
    EXPECT_FALSE(japanese.canEncode(text));
    EXPECT_TRUE(japanese.canEncode(u"x\uF793\n"));
}

TEST(CodePageNames, AcceptedSpellingsGiveTheWindowsName) {
    const struct {
        const char* given;
        const char* name;
    } cases[] = {
        {"windows-1252", "windows-1252"}, {"cp1252", "windows-1252"},
        {"1252", "windows-1252"},         {" Windows-1252 ", "windows-1252"},
        {"1251", "windows-1251"},         {"874", "windows-874"},
        {"windows-1250", "windows-1250"}, {"932", "windows-932"},
        {"Shift_JIS", "windows-932"},     {"cp936", "windows-936"},
        {"949", "windows-949"},           {"950", "windows-950"},
    };
    // A bare number, a cp prefix, other letter case and surrounding spaces all lead to one
    // canonical name, so pages can be compared by name().
    for (const auto& c : cases) {
        const auto codePage = CodePage::byName(c.given);
        ASSERT_TRUE(codePage.has_value()) << c.given;
        EXPECT_EQ(codePage->name(), c.name) << c.given;
    }
}

TEST(CodePageNames, UnknownAndMultiByteNamesAreRefused) {
    for (const char* name :
         {"", "no-such-page", "12345678", "UTF-8", "UTF-16LE", "EUC-JP", "GB18030"}) {
        EXPECT_FALSE(CodePage::byName(name).has_value()) << name;
    }
}

TEST(CodePageDecode, PageCharactersAndUndefinedBytes) {
    const CodePage western = page("windows-1252");
    // The space after \xE9 also ends the escape, since a hex escape takes every hex digit that
    // follows it.
    EXPECT_EQ(western.decode("Caf\xE9 \x80"), u"Café €");
    // Every byte without a character is held one way, U+F700 + byte, and encodes back to it:
    // whether the converter gives none (0xD2 in windows-1253) or carries it as the C1 control
    // of its value (0x81 in windows-1252, 0x98 in windows-1251, 0x80 in windows-932). The C1
    // controls are no longer characters of a Windows page; an ISO 8859 page keeps its own.
    const struct {
        const char* page;
        char byte;
        char16_t shown;
    } undefined[] = {
        {"windows-1253", '\xD2', u'\uF7D2'}, {"windows-1252", '\x81', u'\uF781'},
        {"windows-1252", '\x9D', u'\uF79D'}, {"windows-1251", '\x98', u'\uF798'},
        {"windows-932", '\x80', u'\uF780'},  {"ISO-8859-5", '\x98', u'\u0098'},
    };
    for (const auto& c : undefined) {
        const CodePage codePage = page(c.page);
        EXPECT_EQ(codePage.decode(std::string(1, c.byte)), std::u16string(1, c.shown)) << c.page;
        std::string encoded;
        EXPECT_TRUE(codePage.encode(std::u16string(1, c.shown), encoded)) << c.page;
        EXPECT_EQ(encoded, std::string(1, c.byte)) << c.page;
        // The mask undoes sign extension: where char is signed, '\x81' would otherwise widen to
        // 0xFF81 instead of 0x0081. The ISO-8859-5 row is skipped because there U+0098 is itself
        // the character of byte 0x98 and must encode.
        if (c.shown != char16_t(c.byte & 0xFF)) {
            EXPECT_FALSE(codePage.canEncode(std::u16string(1, char16_t(c.byte & 0xFF))))
                << c.page << ": the C1 control is no second way to write the byte";
        }
    }
    const CodePage greek = page("windows-1253");

    EXPECT_EQ(page("windows-1251").decode("\xCF\xF0\xE8"), u"При");
    EXPECT_EQ(greek.decode("\xE1"), u"α");
    EXPECT_TRUE(western.decode("").empty());
}

TEST(CodePageEncode, RefusesTheFirstCharacterThePageCannotHold) {
    const struct {
        const char* page;
        const char16_t* text;
        std::size_t badIndex;
        const char* bytesBefore;
    } cases[] = {
        {"windows-1252", u"abc\u0416def", 3, "abc"},  // Cyrillic Zhe
        {"windows-1252", u"\u0416", 0, ""},
        {"windows-1252", u"ok \U0001F600", 3, "ok "},  // emoji: its first surrogate
        {"windows-1252", u"\uFF21", 0, ""},            // fullwidth A, no approximation
        {"windows-1252", u"x\uF700", 1, "x"},          // stand-in of a byte that is defined
        {"windows-1251", u"\u0416\u00E9", 1, "\xC6"},  // é has no byte in 1251
    };
    for (const auto& c : cases) {
        const CodePage codePage = page(c.page);
        const std::u16string_view text = c.text;
        // Old content must vanish even when the very first character is refused, as in the rows
        // that expect an empty string.
        std::string out = "stale";
        std::size_t badIndex = 99;
        EXPECT_FALSE(codePage.encode(text, out, &badIndex)) << c.page;
        EXPECT_EQ(badIndex, c.badIndex) << c.page;
        EXPECT_EQ(out, c.bytesBefore) << c.page;
        EXPECT_FALSE(codePage.canEncode(text)) << c.page;
        EXPECT_FALSE(codePage.encode(text, out)) << "without an index";
    }
}

TEST(CodePageEncode, AcceptsEverythingThePageHolds) {
    std::string out;
    EXPECT_TRUE(page("windows-1251").encode(u"Жук\n\t\"x\"", out));
    EXPECT_EQ(out, "\xC6\xF3\xEA\n\t\"x\"");
    // The same out still holds the Cyrillic bytes, so encoding an empty text must clear it.
    EXPECT_TRUE(page("windows-1252").encode(u"", out));
    EXPECT_EQ(out, "");
    // U+0000 encodes to the zero byte too, although decoding that byte gives U+2400. Two
    // characters therefore share this byte, and only U+2400 survives a trip from text to bytes and
    // back.
    EXPECT_TRUE(page("windows-1252").encode(std::u16string(1, u'\0'), out));
    EXPECT_EQ(out, std::string(1, '\0'));
}

TEST(CodePageLocale, WindowsPageOfTheLocale) {
    const struct {
        const char* locale;
        const char* page;
    } cases[] = {
        {"C", "windows-1252"},     {"en_US", "windows-1252"}, {"de_DE", "windows-1252"},
        {"fr_FR", "windows-1252"}, {"ru_RU", "windows-1251"}, {"uk_UA", "windows-1251"},
        {"bg_BG", "windows-1251"}, {"sr_RS", "windows-1251"}, {"sr_Latn_RS", "windows-1250"},
        {"pl_PL", "windows-1250"}, {"cs_CZ", "windows-1250"}, {"hu_HU", "windows-1250"},
        {"el_GR", "windows-1253"}, {"tr_TR", "windows-1254"}, {"he_IL", "windows-1255"},
        {"ar_EG", "windows-1256"}, {"fa_IR", "windows-1256"}, {"lt_LT", "windows-1257"},
        {"lv_LV", "windows-1257"}, {"et_EE", "windows-1257"}, {"vi_VN", "windows-1258"},
        {"th_TH", "windows-874"},  {"ja_JP", "windows-932"},  {"zh_CN", "windows-936"},
        {"zh_TW", "windows-950"},  {"zh_HK", "windows-950"},  {"ko_KR", "windows-949"},
    };
    // Language alone does not settle the page: sr_RS gives 1251 but sr_Latn_RS gives 1250 for its
    // script, and zh_CN and zh_TW differ by region. The C locale, which names no language, gets
    // 1252.
    for (const auto& c : cases) {
        const std::string name = CodePage::localeDefaultNameFor(c.locale);
        EXPECT_EQ(name, c.page) << c.locale;
        const auto codePage = CodePage::byName(name);
        ASSERT_TRUE(codePage.has_value()) << c.locale;
        EXPECT_EQ(codePage->name(), name) << "the default name is one byName gives back";
    }
}

// Whatever the system says (GetACP on Windows, the environment elsewhere), the default is a
// page the program can open under that very name.
TEST(CodePageLocale, TheSystemDefaultIsAPageItCanOpen) {
    const std::string name = CodePage::localeDefaultName();
    const auto codePage = CodePage::byName(name);
    ASSERT_TRUE(codePage.has_value()) << name;
    EXPECT_EQ(codePage->name(), name);
}

// Run by ctest with LC_ALL/LANG set and the page expected for them.
TEST(LocaleFromEnvironment, FollowsLangAndLcAll) {
    const char* expected = std::getenv("ZARN_EXPECTED_CODEPAGE");
    // The skip returns from the test, so a null pointer is never compared with the std::string
    // below.
    if (expected == nullptr) GTEST_SKIP() << "run by ctest with a locale in the environment";
    EXPECT_EQ(CodePage::localeDefaultName(), expected);
}

}  // namespace
}  // namespace zarn
