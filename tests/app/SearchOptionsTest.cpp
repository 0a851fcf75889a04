// Whole-word and regular-expression search, and searching other texts than the table's or only
// some rows.
#include <gtest/gtest.h>

#include "TextSearch.h"
#include "TextTables.h"

namespace zarn {
namespace {

using test::page;
using test::tableOf;

SearchQuery query(const char16_t* needle, bool wholeWords, bool regularExpression,
                  Qt::CaseSensitivity cs = Qt::CaseInsensitive) {
    return {QString::fromUtf16(needle), cs, wholeWords, regularExpression};
}

TEST(SearchOptions, FindsWholeWordsAndRegularExpressions) {
    const CodePage western = page("windows-1252");
    const ItemTable table =
        tableOf({"the other theme", "Gold_bar gold, GOLD!", "x12 y345", "Caf\xE9s"});
    const TextSearch search(table, western);

    struct Case {
        const char16_t* needle;
        bool wholeWords;
        bool regularExpression;
        int row;
        qsizetype from;
        TextMatch expected;  // row -1: none
    };
    const Case cases[] = {
        {u"the", false, false, 0, 1, {0, 5, 3}},  // inside "other"
        {u"the", true, false, 0, 1, {0, 0, 3}},   // only the word: wraps round to it
        {u"theme", true, false, 1, 0, {0, 10, 5}},
        {u"gold", true, false, 1, 0, {1, 9, 4}},    // "Gold_bar": the underscore joins words
        {u"gold", true, false, 1, 10, {1, 15, 4}},  // before "!" a word ends
        {u"caf", true, false, 3, 0, {-1, 0, 0}},    // "é" is a letter of the word
        {u"\\d+", false, true, 0, 0, {2, 1, 2}},    // a match's length is its own
        {u"y\\d{2}", false, true, 2, 3, {2, 4, 3}},
        {u"\\d{2}", true, true, 2, 0, {-1, 0, 0}},  // digits inside words are no whole word
        {u"g.ld", false, true, 1, 1, {1, 9, 4}},    // case folded for expressions too
        {u"x*", false, true, 0, 0, {2, 0, 1}},      // empty matches are no occurrences
    };
    for (const Case& c : cases) {
        const auto found =
            search.next(query(c.needle, c.wholeWords, c.regularExpression), c.row, c.from);
        const QString what = QString::fromUtf16(c.needle);
        if (c.expected.row < 0) {
            EXPECT_FALSE(found) << qPrintable(what);
            continue;
        }
        ASSERT_TRUE(found) << qPrintable(what);
        EXPECT_EQ(*found, c.expected) << qPrintable(what);
    }

    // Backwards, a match must end at or before the place.
    EXPECT_EQ(search.previous(query(u"\\d+", false, true), 2, 8), (TextMatch{2, 5, 3}));
    EXPECT_EQ(search.previous(query(u"\\d+", false, true), 2, 5), (TextMatch{2, 1, 2}));
    EXPECT_EQ(search.previous(query(u"gold", true, false), 1, 14), (TextMatch{1, 9, 4}));

    // Counted the same way.
    EXPECT_EQ(search.tally(query(u"gold", true, false), 1, 15).total, 2);
    EXPECT_EQ(search.tally(query(u"\\d+", false, true), 2, 4).before, 1);
}

TEST(SearchOptions, ABadExpressionIsSaidAndFindsNothing) {
    const CodePage western = page("windows-1252");
    const ItemTable table = tableOf({"a(b"});
    const SearchQuery broken = query(u"a(b", false, true);
    EXPECT_TRUE(broken.problem().startsWith(QStringLiteral("Not a regular expression: ")))
        << qPrintable(broken.problem());
    EXPECT_TRUE(broken.problem().endsWith(QStringLiteral("at character 4")))
        << qPrintable(broken.problem());
    EXPECT_FALSE(TextSearch(table, western).next(broken, 0, 0));
    EXPECT_TRUE(TextSearch(table, western).replaceAll(broken, QStringLiteral("x")).texts.empty());
    EXPECT_TRUE(query(u"a(b", false, false).problem().isEmpty());  // plain text: no expression
}

TEST(SearchOptions, ReplacesWithTheGroupsOfEachMatch) {
    const CodePage western = page("windows-1252");
    const ItemTable table = tableOf({"Gold: 25, Silver: 7", "none", "Iron: 3"});
    const TextSearch search(table, western);
    const SearchQuery pairs = query(u"(\\w+): (\\d+)", false, true);

    const auto all = search.replaceAll(pairs, QStringLiteral("\\2 \\1 \\\\ \\3"));
    ASSERT_EQ(all.texts.size(), 2u);
    EXPECT_EQ(all.texts[0], (std::pair<int, std::string>{0, "25 Gold \\ , 7 Silver \\ "}));
    EXPECT_EQ(all.texts[1], (std::pair<int, std::string>{2, "3 Iron \\ "}));
    EXPECT_EQ(all.occurrences, 3);

    const auto second = search.next(pairs, 0, 9);
    ASSERT_TRUE(second);
    EXPECT_EQ(search.replaceOne(pairs, *second, QStringLiteral("\\1=\\2")), "Gold: 25, Silver=7");
    // A replacement the page cannot hold is refused, group or not.
    EXPECT_EQ(search.replaceOne(pairs, *second, QStringLiteral("\u03A9\\1")), std::nullopt);
    EXPECT_EQ(search.replaceAll(query(u"Iron", true, false), QStringLiteral("Steel")).texts,
              (std::vector<std::pair<int, std::string>>{{2, "Steel: 3"}}));
}

TEST(SearchOptions, SearchesOtherTextsAndOnlyTheWantedRows) {
    const CodePage western = page("windows-1252");
    const ItemTable table = tableOf({"Schwert", "Gold", "Schild", "Gold"});
    const std::vector<std::string> originals = {"Sword", "Gold", "Shield", "Gold"};

    TextSearch inOriginals(table, western);
    inOriginals.setTexts([&](int row) { return std::string_view(originals[std::size_t(row)]); });
    EXPECT_EQ(inOriginals.next(query(u"shield", false, false), 0, 0), (TextMatch{2, 0, 6}));
    EXPECT_FALSE(inOriginals.next(query(u"schild", false, false), 0, 0));

    TextSearch some(table, western);
    some.setRowFilter([](int row) { return row >= 2; });
    EXPECT_EQ(some.next(query(u"gold", false, false), 0, 0), (TextMatch{3, 0, 4}));
    EXPECT_EQ(some.tally(query(u"gold", false, false), 3, 0).total, 1);
    EXPECT_EQ(some.replaceAll(query(u"gold", false, false), QStringLiteral("Geld")).texts,
              (std::vector<std::pair<int, std::string>>{{3, "Geld"}}));

    // Stepping from row to row, wrapping round; the row itself comes last.
    EXPECT_EQ(some.nextRow(0, true), 2);
    EXPECT_EQ(some.nextRow(3, true), 2);
    EXPECT_EQ(some.nextRow(2, false), 3);
    EXPECT_EQ(some.nextRow(-1, true), 2);
    EXPECT_EQ(some.tallyRows(3).before, 1);
    TextSearch none(table, western);
    none.setRowFilter([](int) { return false; });
    EXPECT_EQ(none.nextRow(1, true), -1);
}

}  // namespace
}  // namespace zarn
