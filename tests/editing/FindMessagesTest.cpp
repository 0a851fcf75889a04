// What both windows say after a find, a step through rows, a replace and a go to index.
#include <gtest/gtest.h>

#include "FindMessages.h"
#include "TextTables.h"

namespace zarn {
namespace {

using Scope = EditSession::SearchScope;

TEST(FindMessages, FindsAndStepsThroughRows) {
    // Positions count from 0 and are shown from 1: position 2 of 12 matches reads "Match 3 of 12".
    EXPECT_EQ(findMessages::found(TextMatch{4, 2, 3}, {12, 2}), "Match 3 of 12");
    EXPECT_EQ(findMessages::found(std::nullopt, {}), "No matches");

    const struct {
        Scope scope;
        // Where this is false the two wordings below stay empty and are not checked, since such a
        // scope has no message for stepping.
        bool stepsRows;
        bool replaceable;
        std::string stepped;  // at row 7, the second of five
        std::string none;
    } scopes[] = {
        {Scope::AllTexts, false, true, "", ""},
        {Scope::ListedTexts, false, false, "", ""},
        {Scope::EditedTexts, true, true, "Edited text 2 of 5", "No edited texts"},
        {Scope::ProblemTexts, true, true, "Problem 2 of 5", "No texts with problems"},
    };
    for (const auto& c : scopes) {
        SCOPED_TRACE(static_cast<int>(c.scope));
        EXPECT_EQ(findMessages::stepsRows(c.scope), c.stepsRows);
        EXPECT_EQ(findMessages::replaceable(c.scope), c.replaceable);
        if (!c.stepsRows) continue;
        // The total comes first, then the position from 0: {5, 1} reads "2 of 5". The row number 7
        // does not appear in the message.
        EXPECT_EQ(findMessages::stepped(c.scope, 7, {5, 1}), c.stepped);
        // Row -1 with a zero count stands for a step that found no row.
        EXPECT_EQ(findMessages::stepped(c.scope, -1, {}), c.none);
    }
}

TEST(FindMessages, ReplaceAllNamesTheTextsTheCodePageCannotTakeItIn) {
    const CodePage western = test::page("windows-1252");
    // Items 100 to 124 hold "coin", two of them twice: a Cyrillic replacement fits none.
    ItemTable table = test::tableOf({});
    // The indexes start at 100 so that they differ from the row numbers, which shows which of the
    // two a message names. The matches add up to 23 rows with one and 2 rows with two, 27 in 25
    // texts.
    for (int row = 0; row < 25; ++row) {
        table.rows.push_back(ItemRow{.index = 100 + row,
                                     .filled = ItemRow::IndexCell,
                                     .text = row == 3 || row == 4 ? "coin coin" : "coin"});
    }
    // Has no match, so it must count neither as replaced nor as refused.
    table.rows.push_back(ItemRow{.index = 125, .filled = ItemRow::IndexCell, .text = "nothing"});
    const TextFinder finder(table, western);
    const NeedleMatcher coin({u"coin"});

    // The result is only returned and the table keeps its texts, which is why the second call
    // below finds every "coin" again.
    const TextFinder::Replacement fitting = finder.replaceAll(coin, u"gold");
    EXPECT_EQ(findMessages::replaced(fitting), "Replaced 27 in 25 texts");
    EXPECT_EQ(findMessages::notReplaced(fitting, table, western), "");

    // U+0416 has no byte in windows-1252, so all 25 texts with a match are refused and none is
    // replaced.
    const TextFinder::Replacement refused = finder.replaceAll(coin, u"\u0416");
    EXPECT_EQ(findMessages::replaced(refused), "Replaced 0 in 0 texts");
    // The list stops after 20 indexes, 100 to 119, and the rest is counted: 25 - 20 = 5 more.
    EXPECT_EQ(findMessages::notReplaced(refused, table, western),
              "Not replaced in 25 texts: the code page windows-1252 cannot hold the replacement "
              "there. Indexes: 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, "
              "113, 114, 115, 116, 117, 118, 119 and 5 more.");

    // A row whose Open ended before its index cell is named by its row number.
    table.rows[2].filled = 0;
    EXPECT_EQ(findMessages::notReplacedIn(2, table, western),
              "Not replaced: the code page windows-1252 cannot hold the replacement in the text "
              "of index 2.");
    EXPECT_EQ(findMessages::notReplacedIn(1, table, western),
              "Not replaced: the code page windows-1252 cannot hold the replacement in the text "
              "of index 101.");
}

TEST(FindMessages, GoToAnIndexNoItemHas) {
    EXPECT_EQ(findMessages::noItemWithIndex(99), "No item with index 99");
}

}  // namespace
}  // namespace zarn
