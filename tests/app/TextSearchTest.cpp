// Finding and replacing among the item texts as the code page shows them.
#include <gtest/gtest.h>

#include "TextSearch.h"
#include "TextTables.h"

namespace zarn {
namespace {

using test::page;
using test::tableOf;

SearchQuery lookFor(const char16_t* needle, Qt::CaseSensitivity cs = Qt::CaseInsensitive) {
    return {QString::fromUtf16(needle), cs};
}

TEST(TextSearch, NextAndPreviousWrapAroundTheTexts) {
    const CodePage western = page("windows-1252");
    const ItemTable table = tableOf({"The gate", "nothing", "gate of the TOWER", "Caf\xE9 the"});
    const TextSearch search(table, western);
    const SearchQuery the = lookFor(u"the");

    struct Case {
        bool forward;
        int row;
        qsizetype at;
        TextMatch expected;
    };
    const Case cases[] = {
        {true, 0, 0, {0, 0, 3}},   // at the caret
        {true, 0, 1, {2, 8, 3}},   // skips rows without it
        {true, 2, 11, {3, 5, 3}},  // the rest of the row first, then the next rows
        {true, 3, 6, {0, 0, 3}},   // wraps to the first row
        {false, 3, 5, {2, 8, 3}},  // ends at or before the caret
        {false, 0, 3, {0, 0, 3}},  // the match just left of the caret
        {false, 0, 2, {3, 5, 3}},  // wraps to the last row
        {true, 1, 0, {2, 8, 3}},   // decoded text: "Café" (0xE9) is one character
    };
    for (const Case& c : cases) {
        const auto found =
            c.forward ? search.next(the, c.row, c.at) : search.previous(the, c.row, c.at);
        ASSERT_TRUE(found) << c.row << ' ' << c.at;
        EXPECT_EQ(*found, c.expected)
            << (c.forward ? "next from " : "previous from ") << c.row << ' ' << c.at;
    }

    // Case, when asked; nothing found at all; nothing looked for.
    EXPECT_EQ(search.next(lookFor(u"TOWER", Qt::CaseSensitive), 0, 0), (TextMatch{2, 12, 5}));
    EXPECT_FALSE(search.next(lookFor(u"tower", Qt::CaseSensitive), 0, 0));
    EXPECT_EQ(search.next(lookFor(u"CAFÉ"), 0, 0), (TextMatch{3, 0, 4}));
    EXPECT_FALSE(search.next(lookFor(u"dragon"), 2, 3));
    EXPECT_FALSE(search.previous(lookFor(u""), 2, 3));

    // The only match lies before the caret in the starting row: found after wrapping.
    const ItemTable one = tableOf({"the end"});
    EXPECT_EQ(TextSearch(one, western).next(the, 0, 4), (TextMatch{0, 0, 3}));
}

TEST(TextSearch, DoubleBytePageMatchesWholeCharactersOnly) {
    // 0x95 0x5C is one character in windows-932 whose second byte is the code of '\'.
    const CodePage japanese = page("windows-932");
    const ItemTable table = tableOf({"\x95\x5C", "a\\b", "\x93\xFA\x96\x7B"});
    const TextSearch search(table, japanese);
    EXPECT_EQ(search.next(lookFor(u"\\"), 0, 0), (TextMatch{1, 1, 1}));
    EXPECT_EQ(search.tally(lookFor(u"\\"), 0, 0).total, 1);
    EXPECT_EQ(search.next(lookFor(u"本"), 0, 0), (TextMatch{2, 1, 1}));
    EXPECT_EQ(search.previous(lookFor(u"日本"), 0, 0), (TextMatch{2, 0, 2}));

    // Case folds on the characters shown: fullwidth A (0x82 0x60) and a (0x82 0x81).
    const ItemTable wide = tableOf({"x\x82\x60y", "\x82\x81"});
    const TextSearch wideSearch(wide, japanese);
    EXPECT_EQ(wideSearch.next(lookFor(u"\uFF41"), 0, 0), (TextMatch{0, 1, 1}));
    EXPECT_EQ(wideSearch.next(lookFor(u"\uFF41", Qt::CaseSensitive), 0, 0), (TextMatch{1, 0, 1}));
}

TEST(TextSearch, SingleBytePagesFoldTheirOwnLetters) {
    const CodePage cyrillic = page("windows-1251");
    const ItemTable table = tableOf({"\xCF\xD0\xC8\xC2\xC5\xD2", "\xEF\xF0\xE8"});  // ПРИВЕТ, при
    const TextSearch search(table, cyrillic);
    EXPECT_EQ(search.next(lookFor(u"привет"), 1, 0), (TextMatch{0, 0, 6}));
    EXPECT_EQ(search.tally(lookFor(u"ПРИ"), 0, 0).total, 2);
    EXPECT_EQ(search.tally(lookFor(u"ПРИ", Qt::CaseSensitive), 0, 0).total, 1);
}

TEST(TextSearch, TallyCountsOccurrencesAndThoseBeforeAPlace) {
    const ItemTable table = tableOf({"aaa", "b", "aa a"});
    const CodePage western = page("windows-1252");
    const TextSearch search(table, western);
    // Occurrences do not overlap, as a replace takes them.
    const TextSearch::Tally tally = search.tally(lookFor(u"aa"), 2, 0);
    EXPECT_EQ(tally.total, 2);
    EXPECT_EQ(tally.before, 1);
    EXPECT_EQ(search.tally(lookFor(u"A"), 2, 3).before, 5);
    EXPECT_EQ(search.tally(lookFor(u"z"), 0, 0).total, 0);
}

TEST(TextSearch, ReplaceAllNamesTheTextsTheCodePageCannotHold) {
    // In windows-932 the lone lead byte 0x93 is shown as a stand-in; an 'A' after it would
    // make the two bytes one character, so that text cannot take the replacement.
    const CodePage japanese = page("windows-932");
    const ItemTable table = tableOf({"x!", "no", "\x93!", "!!", "Ok!"});
    const TextSearch search(table, japanese);
    const TextSearch::Replacement result = search.replaceAll(lookFor(u"!"), QStringLiteral("A"));
    const std::vector<std::pair<int, std::string>> texts = {{0, "xA"}, {3, "AA"}, {4, "OkA"}};
    EXPECT_EQ(result.texts, texts);
    EXPECT_EQ(result.refusedRows, std::vector<int>{2});
    EXPECT_EQ(result.occurrences, 4);

    // A replacement the page has no bytes for is refused in every text that needs it.
    const ItemTable western = tableOf({"a", "b", "ab"});
    const CodePage page1252 = page("windows-1252");
    const auto greek = TextSearch(western, page1252).replaceAll(lookFor(u"A"), QStringLiteral("Ω"));
    EXPECT_TRUE(greek.texts.empty());
    EXPECT_EQ(greek.refusedRows, (std::vector<int>{0, 2}));

    // Case-insensitive, several in one text, and a replacement that holds the needle.
    const auto grown =
        TextSearch(western, page1252).replaceAll(lookFor(u"A"), QStringLiteral("aa"));
    EXPECT_EQ(grown.texts, (std::vector<std::pair<int, std::string>>{{0, "aa"}, {2, "aab"}}));
}

TEST(TextSearch, ReplaceOneAndStillMatches) {
    const ItemTable table = tableOf({"Gold and gold"});
    const CodePage western = page("windows-1252");
    const TextSearch search(table, western);
    const TextMatch second{0, 9, 4};
    EXPECT_TRUE(search.stillMatches(lookFor(u"GOLD"), second));
    EXPECT_FALSE(search.stillMatches(lookFor(u"GOLD", Qt::CaseSensitive), second));
    EXPECT_FALSE(search.stillMatches(lookFor(u"gold"), TextMatch{0, 10, 4}));
    EXPECT_FALSE(search.stillMatches(lookFor(u"gold"), TextMatch{0, 11, 4}));  // past the end
    EXPECT_FALSE(search.stillMatches(lookFor(u"gold"), TextMatch{1, 0, 4}));   // no such row
    EXPECT_EQ(search.replaceOne(second, QStringLiteral("silver")), "Gold and silver");
    EXPECT_EQ(search.replaceOne(second, QStringLiteral("Ω")), std::nullopt);
}

}  // namespace
}  // namespace zarn
