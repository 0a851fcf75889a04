// Find and replace among the texts as the code page shows them, without a window.
#include <gtest/gtest.h>

#include "EditSession.h"
#include "TextFinder.h"
#include "TextFold.h"
#include "TextTables.h"

namespace zarn {
namespace {

using test::page;
using test::tableOf;

NeedleMatcher lookFor(std::u16string needle, bool matchCase = false, bool wholeWords = false) {
    return NeedleMatcher({std::move(needle), matchCase, wholeWords});
}

TEST(TextFinder, NextAndPreviousWrapAroundTheTexts) {
    const CodePage western = page("windows-1252");
    const ItemTable table = tableOf({"The gate", "nothing", "gate of the TOWER", "Caf\xE9 the"});
    const TextFinder finder(table, western);
    const NeedleMatcher the = lookFor(u"the");
    const struct {
        bool forward;
        int row;
        TextIndex at;
        TextMatch expected;
    } cases[] = {
        {true, 0, 0, {0, 0, 3}},   // at the caret
        {true, 0, 1, {2, 8, 3}},   // skips rows without it
        {true, 2, 11, {3, 5, 3}},  // the rest of the row first, then the next rows
        {true, 3, 6, {0, 0, 3}},   // wraps to the first row
        {false, 3, 5, {2, 8, 3}},  // ends at or before the caret
        {false, 0, 3, {0, 0, 3}},  // the match just left of the caret
        {false, 0, 2, {3, 5, 3}},  // wraps to the last row
    };
    for (const auto& c : cases) {
        const auto found =
            c.forward ? finder.next(the, c.row, c.at) : finder.previous(the, c.row, c.at);
        ASSERT_TRUE(found) << c.row << ' ' << c.at;
        EXPECT_EQ(*found, c.expected)
            << (c.forward ? "next " : "previous ") << c.row << ' ' << c.at;
    }
    EXPECT_EQ(finder.next(lookFor(u"TOWER", true), 0, 0), (TextMatch{2, 12, 5}));
    EXPECT_FALSE(finder.next(lookFor(u"tower", true), 0, 0));
    EXPECT_EQ(finder.next(lookFor(u"CAF\u00C9"), 0, 0), (TextMatch{3, 0, 4}));
    EXPECT_FALSE(finder.next(lookFor(u""), 0, 0));
    // The only match lies before the caret in the starting row: found after wrapping.
    const ItemTable one = tableOf({"the end"});
    EXPECT_EQ(TextFinder(one, western).next(the, 0, 4), (TextMatch{0, 0, 3}));
}

TEST(TextFinder, WholeWordsHaveNoLetterDigitOrUnderscoreBeside) {
    const CodePage western = page("windows-1252");
    const ItemTable table = tableOf({"gold_x goldfish 1gold", "\xE9gold gold!"});
    const TextFinder finder(table, western);
    const NeedleMatcher word = lookFor(u"gold", false, true);
    EXPECT_EQ(finder.next(word, 0, 0), (TextMatch{1, 6, 4}));  // é is a letter
    EXPECT_EQ(finder.previous(word, 1, 11), (TextMatch{1, 6, 4}));
    EXPECT_EQ(finder.tally(word, 0, 0).total, 1);
    EXPECT_EQ(finder.tally(lookFor(u"gold"), 0, 0).total, 5);
}

TEST(TextFinder, CaseFoldsOnTheCharactersOfThePage) {
    // windows-1251: ПРИВЕТ and при; windows-1253: the final sigma folds like sigma.
    const ItemTable cyrillic = tableOf({"\xCF\xD0\xC8\xC2\xC5\xD2", "\xEF\xF0\xE8"});
    const CodePage page1251 = page("windows-1251");
    const TextFinder russian(cyrillic, page1251);
    EXPECT_EQ(russian.next(lookFor(u"привет"), 1, 0), (TextMatch{0, 0, 6}));
    EXPECT_EQ(russian.tally(lookFor(u"ПРИ"), 0, 0).total, 2);
    EXPECT_EQ(russian.tally(lookFor(u"ПРИ", true), 0, 0).total, 1);

    const ItemTable greek =
        tableOf({"\xCB\xCF\xC3\xCF\xD3", "\xEB\xEF\xE3\xEF\xF2"});  // ΛΟΓΟΣ, λογος
    EXPECT_EQ(TextFinder(greek, page("windows-1253")).tally(lookFor(u"λογοσ"), 0, 0).total, 2);

    // In a double-byte page: fullwidth A (0x82 0x60) and a (0x82 0x81); 0x95 0x5C is one
    // character whose second byte is the code of '\'.
    const CodePage japanese = page("windows-932");
    const ItemTable wide = tableOf({"x\x82\x60y", "\x82\x81", "\x95\x5C", "a\\b"});
    const TextFinder finder(wide, japanese);
    EXPECT_EQ(finder.next(lookFor(u"\uFF41"), 0, 0), (TextMatch{0, 1, 1}));
    EXPECT_EQ(finder.next(lookFor(u"\uFF41", true), 0, 0), (TextMatch{1, 0, 1}));
    EXPECT_EQ(finder.next(lookFor(u"\\"), 0, 0), (TextMatch{3, 1, 1}));
}

TEST(TextFold, FoldsAndWordCharacters) {
    const struct {
        char16_t c;
        char16_t folded;
    } folds[] = {{u'A', u'a'},           {u'a', u'a'},           {u'\u00C9', u'\u00E9'},
                 {u'\u0414', u'\u0434'}, {u'\u03A3', u'\u03C3'}, {u'\u03C2', u'\u03C3'},
                 {u'\u00B5', u'\u03BC'}, {u'\u017F', u's'},      {u'\u0130', u'\u0130'},
                 {u'\uFF21', u'\uFF41'}, {u'1', u'1'},           {u'\u65E5', u'\u65E5'}};
    for (const auto& [c, folded] : folds) EXPECT_EQ(foldCase(c), folded) << int(c);
    for (const char16_t c : {u'a', u'Z', u'\u00E9', u'\u0416', u'\u65E5', u'7', u'\uFF21'})
        EXPECT_TRUE(isLetterOrNumber(c)) << int(c);
    for (const char16_t c : {u' ', u'_', u'!', u'\u00A0', u'\u3000', u'\u2014'})
        EXPECT_FALSE(isLetterOrNumber(c)) << int(c);
}

TEST(TextFinder, ReplaceAllIsRefusedWhereThePageCannotHoldTheResult) {
    // In windows-932 the lone lead byte 0x93 is shown as a stand-in; an 'A' after it would make
    // the two bytes one character, so that text cannot take the replacement.
    const ItemTable table = tableOf({"x!", "no", "\x93!", "!!", "Ok!"});
    const auto result = TextFinder(table, page("windows-932")).replaceAll(lookFor(u"!"), u"A");
    EXPECT_EQ(result.texts,
              (std::vector<std::pair<int, std::string>>{{0, "xA"}, {3, "AA"}, {4, "OkA"}}));
    EXPECT_EQ(result.refusedRows, std::vector<int>{2});
    EXPECT_EQ(result.occurrences, 4);

    const ItemTable western = tableOf({"a", "b", "ab"});
    const CodePage page1252 = page("windows-1252");
    const TextFinder finder(western, page1252);
    const auto greek = finder.replaceAll(lookFor(u"A"), u"\u03A9");
    EXPECT_TRUE(greek.texts.empty());
    EXPECT_EQ(greek.refusedRows, (std::vector<int>{0, 2}));
    EXPECT_EQ(finder.replaceAll(lookFor(u"A"), u"aa").texts,
              (std::vector<std::pair<int, std::string>>{{0, "aa"}, {2, "aab"}}));
}

TEST(TextFinder, ReplaceOneAndStillMatches) {
    const ItemTable table = tableOf({"Gold and gold"});
    const CodePage western = page("windows-1252");
    const TextFinder finder(table, western);
    const TextMatch second{0, 9, 4};
    EXPECT_TRUE(finder.stillMatches(lookFor(u"GOLD"), second));
    EXPECT_FALSE(finder.stillMatches(lookFor(u"GOLD", true), second));
    EXPECT_FALSE(finder.stillMatches(lookFor(u"gold"), TextMatch{0, 10, 4}));
    EXPECT_FALSE(finder.stillMatches(lookFor(u"gold"), TextMatch{1, 0, 4}));  // no such row
    EXPECT_EQ(finder.replaceOne(lookFor(u"gold"), second, u"silver"), "Gold and silver");
    EXPECT_EQ(finder.replaceOne(lookFor(u"gold"), second, u"\u03A9"), std::nullopt);
    EXPECT_EQ(finder.replaceOne(lookFor(u"gold"), TextMatch{0, 11, 4}, u"x"), std::nullopt);
}

TEST(TextFinder, TheSessionsScopesAndGoToIndex) {
    ItemTable table = tableOf({"Gold: %d", "Sword", "Gold bar", "Shield"});
    const CodePage western = page("windows-1252");
    EditSession session(table, western);
    session.storeTyped(0, u"Geld");        // a placeholder lost
    session.storeTyped(2, u"Goldbarren");  // edited

    using Scope = EditSession::SearchScope;
    const NeedleMatcher gold = lookFor(u"gold");
    EXPECT_EQ(session.finder(Scope::AllTexts).tally(gold, 0, 0).total, 1);
    EXPECT_EQ(session.finder(Scope::ListedTexts).tally(gold, 0, 0).total, 2);
    EXPECT_EQ(session.finder(Scope::EditedTexts).tallyRows(3).total, 2);
    const TextFinder problems = session.finder(Scope::ProblemTexts);
    EXPECT_EQ(problems.nextRow(0, true), 0);  // the only one, reached again after wrapping
    EXPECT_EQ(problems.tallyRows(1).before, 1);
    EXPECT_EQ(session.finder(Scope::EditedTexts).nextRow(0, false), 2);

    EXPECT_EQ(session.rowOfIndex(3), 3);
    EXPECT_EQ(session.rowOfIndex(4), -1);
    table.rows.erase(table.rows.begin());  // a gap: the row is no longer the index
    EXPECT_EQ(session.rowOfIndex(3), 2);
    EXPECT_EQ(session.rowOfIndex(0), -1);
}

}  // namespace
}  // namespace zarn
