// The edit history: steps, coalesced typing, marks and originals.
#include <gtest/gtest.h>

#include "EditHistory.h"
#include "Fixtures.h"

namespace zarn {
namespace {

using test::textsOf;

ItemTable tableOf(std::initializer_list<const char*> texts) {
    ItemTable table;
    table.rows.clear();
    for (const char* text : texts) table.rows.push_back(ItemRow{.text = text});
    return table;
}

// Types `after` into `row` as the model does: the table changes, the history records it.
void type(ItemTable& table, EditHistory& history, int row, const std::string& after) {
    std::string& text = table.rows[static_cast<std::size_t>(row)].text;
    history.recordTyping(row, text, after);
    text = after;
}

using Texts = std::vector<std::string>;

TEST(EditHistory, TypingInOneVisitIsOneStepAndUndoGoesAcrossCells) {
    ItemTable table = tableOf({"Hello", "World", "Quit"});
    EditHistory history;
    type(table, history, 0, "Hell");
    type(table, history, 0, "Hel");
    type(table, history, 0, "Help");
    history.closeTyping();  // the user left the cell
    type(table, history, 1, "Worlds");
    history.closeTyping();
    type(table, history, 1, "Worldss");  // a second visit of the same cell: a step of its own

    EXPECT_EQ(history.undo(table), std::vector<int>{1});
    EXPECT_EQ(textsOf(table), (Texts{"Help", "Worlds", "Quit"}));
    EXPECT_EQ(history.undo(table), std::vector<int>{1});
    EXPECT_EQ(history.undo(table), std::vector<int>{0});
    EXPECT_EQ(textsOf(table), (Texts{"Hello", "World", "Quit"}));
    EXPECT_FALSE(history.canUndo());
    EXPECT_TRUE(history.undo(table).empty());

    EXPECT_EQ(history.redo(table), std::vector<int>{0});
    EXPECT_EQ(textsOf(table), (Texts{"Help", "World", "Quit"}));
    // A new edit drops what could be redone.
    type(table, history, 2, "Exit");
    EXPECT_FALSE(history.canRedo());
    EXPECT_TRUE(history.redo(table).empty());
    EXPECT_EQ(textsOf(table), (Texts{"Help", "World", "Exit"}));
}

TEST(EditHistory, UndoAfterUndoInsideTheCellDoesNotRepeatTheTyping) {
    ItemTable table = tableOf({"Hello", "World"});
    EditHistory history;
    type(table, history, 0, "Help");
    history.closeTyping();
    type(table, history, 1, "Word");
    type(table, history, 1, "World");  // typed back to where the visit began: no step left
    history.undo(table);
    EXPECT_EQ(textsOf(table), (Texts{"Hello", "World"}));
    EXPECT_FALSE(history.canUndo());
}

TEST(EditHistory, MarksFollowTheTextsNotTheSteps) {
    ItemTable table = tableOf({"Hello", "World", "Quit"});
    EditHistory history;
    EXPECT_EQ(history.editedCount(), 0u);
    EXPECT_EQ(history.originalText(0), nullptr);

    type(table, history, 0, "Hi");
    history.closeTyping();
    type(table, history, 0, "Hey");
    history.closeTyping();
    type(table, history, 2, "Exit");
    EXPECT_EQ(history.editedCount(), 2u);
    ASSERT_NE(history.originalText(0), nullptr);
    EXPECT_EQ(*history.originalText(0), "Hello");  // the text of the fresh start, not "Hi"
    EXPECT_FALSE(history.isEdited(1));

    // Back to the original by typing, or by undoing: no longer edited.
    history.closeTyping();
    type(table, history, 2, "Quit");
    EXPECT_FALSE(history.isEdited(2));
    history.undo(table);  // the typing back
    EXPECT_TRUE(history.isEdited(2));
    history.undo(table);  // "Exit"
    history.undo(table);  // "Hey"
    EXPECT_TRUE(history.isEdited(0));
    history.undo(table);  // "Hi"
    EXPECT_EQ(history.editedCount(), 0u);

    history.redo(table);
    EXPECT_EQ(*history.originalText(0), "Hello");
    history.clear();  // a completed Save: the texts as they are become the originals
    EXPECT_EQ(history.editedCount(), 0u);
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
}

TEST(EditHistory, StepOfManyRowsIsUndoneAndRedoneAtOnce) {
    ItemTable table = tableOf({"red", "green", "red sun", "blue"});
    EditHistory history;
    type(table, history, 1, "greener");
    std::vector<std::pair<int, std::string>> texts = {{2, "RED sun"}, {0, "RED"}, {3, "blue"}};
    history.replaceInTable(table, texts);
    EXPECT_EQ(history.editedCount(), 3u);  // row 3 did not change

    EXPECT_EQ(history.undo(table), (std::vector<int>{0, 2}));
    EXPECT_EQ(textsOf(table), (Texts{"red", "greener", "red sun", "blue"}));
    EXPECT_EQ(history.redo(table), (std::vector<int>{0, 2}));
    EXPECT_EQ(textsOf(table), (Texts{"RED", "greener", "RED sun", "blue"}));

    // Typing after a step never joins it.
    type(table, history, 1, "green");
    EXPECT_EQ(history.undo(table), std::vector<int>{1});
    EXPECT_EQ(textsOf(table), (Texts{"RED", "greener", "RED sun", "blue"}));
}

TEST(EditHistory, TextsMovedIntoTheTableAreOneStepThatSwapsBack) {
    ItemTable table = tableOf({"red", "green", "red sun", "blue"});
    EditHistory history;
    type(table, history, 1, "greener");
    // A row given twice in one step, a text as it was, and a text too long to lie in the string.
    const std::string longText(100000, 'R');
    std::vector<std::pair<int, std::string>> texts = {
        {2, "RED sun"}, {0, "RED"}, {3, "blue"}, {0, longText}};
    history.replaceInTable(table, texts);
    EXPECT_EQ(textsOf(table), (Texts{longText, "greener", "RED sun", "blue"}));
    EXPECT_EQ(history.editedCount(), 3u);
    EXPECT_EQ(*history.originalText(0), "red");
    EXPECT_EQ(history.rowsOfNextStep(true), (std::vector<int>{2, 0, 0}));

    EXPECT_EQ(history.undo(table), (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(textsOf(table), (Texts{"red", "greener", "red sun", "blue"}));
    EXPECT_FALSE(history.isEdited(0));
    EXPECT_EQ(history.redo(table), (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(textsOf(table), (Texts{longText, "greener", "RED sun", "blue"}));
    EXPECT_EQ(*history.originalText(2), "red sun");
    history.undo(table);
    history.undo(table);  // the typing before
    EXPECT_EQ(textsOf(table), (Texts{"red", "green", "red sun", "blue"}));
    EXPECT_EQ(history.editedCount(), 0u);

    // A replacement that changes no text makes no step and leaves what could be redone.
    std::vector<std::pair<int, std::string>> same = {{3, "blue"}};
    history.replaceInTable(table, same);
    EXPECT_TRUE(history.canRedo());
    EXPECT_FALSE(history.canUndo());
}

TEST(EditHistory, StepKeepsItsOwnTextsAfterTheCallersAreGone) {
    // Texts of every size, an empty one and one larger than a megabyte, handed over in a list
    // that the caller fills with other texts before the step is undone and redone.
    const Texts before = {"", std::string(std::size_t{3} << 20, 'x'), "short", "same"};
    const Texts after = {"now set", "", std::string(70000, 'y'), "same"};
    ItemTable table;
    table.rows.clear();
    for (const std::string& text : before) table.rows.push_back(ItemRow{.text = text});
    EditHistory history;
    {
        std::vector<std::pair<int, std::string>> texts;
        for (std::size_t row = 0; row < after.size(); ++row)
            texts.emplace_back(static_cast<int>(row), after[row]);
        history.replaceInTable(table, texts);
        for (auto& text : texts) text.second = std::string(80, '#');
    }
    EXPECT_EQ(history.editedCount(), 3u);

    EXPECT_EQ(history.undo(table), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(textsOf(table), before);
    EXPECT_FALSE(history.isEdited(1));
    EXPECT_EQ(history.redo(table), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(textsOf(table), after);
    EXPECT_EQ(*history.originalText(1), before[1]);
}

TEST(EditHistory, OriginalsStayWhateverTheirSizeAndHowOftenARowComesBack) {
    // Rows of every size, an empty one and one larger than the blocks the originals lie in,
    // changed in one step of many rows, then typed back and edited again.
    ItemTable table;
    table.rows.clear();
    const auto textOf = [](int row) {
        if (row == 0) return std::string();
        if (row == 1) return std::string(std::size_t{3} << 20, 'x');
        return std::string(static_cast<std::size_t>(row % 700), static_cast<char>('a' + row % 26));
    };
    constexpr int kRows = 5000;
    for (int row = 0; row < kRows; ++row) table.rows.push_back(ItemRow{.text = textOf(row)});
    EditHistory history;
    std::vector<std::pair<int, std::string>> texts;
    for (int row = 0; row < kRows; ++row) texts.emplace_back(row, textOf(row) + "!");
    history.replaceInTable(table, texts);
    texts = {};  // the history keeps its own texts
    EXPECT_EQ(history.editedCount(), std::size_t{kRows});
    for (int row = 0; row < kRows; ++row) {
        ASSERT_NE(history.originalText(row), nullptr) << row;
        EXPECT_EQ(*history.originalText(row), textOf(row)) << row;
    }
    EXPECT_EQ(history.originalText(kRows), nullptr);  // beyond every edited row

    type(table, history, 0, "");  // back to its empty original
    EXPECT_FALSE(history.isEdited(0));
    EXPECT_EQ(history.editedCount(), std::size_t{kRows - 1});
    history.closeTyping();
    type(table, history, 0, "?");
    ASSERT_NE(history.originalText(0), nullptr);
    EXPECT_EQ(*history.originalText(0), "");
    EXPECT_EQ(*history.originalText(1), textOf(1));
    EXPECT_EQ(history.editedCount(), std::size_t{kRows});
}

}  // namespace
}  // namespace zarn
