// What a translator's desk keeps beside the texts: the source of every text, the rows whose
// placeholders differ from their source's, and the detail pane's form of a text.
#include <gtest/gtest.h>

#include <QBrush>

#include "DetailPane.h"
#include "ItemTableModel.h"

namespace zarn {
namespace {

class DeskModel : public testing::Test {
protected:
    DeskModel() {
        table.rows.clear();
        for (const char* text : {"Gold: %d coins", "Line one\nLine two", "Quit"})
            table.rows.push_back({.text = text});
    }

    QModelIndex cell(int row, int column = ItemTableModel::TextColumn) const {
        return model.index(row, column);
    }
    QColor background(int row, int column) const {
        return cell(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
    }

    ItemTable table;
    CodePage codePage = *CodePage::byName("windows-1252");
    ItemTableModel model{table, codePage};
};

TEST_F(DeskModel, RowsThatLoseOrAddAPlaceholderAreMarkedUntilMended) {
    ASSERT_TRUE(model.setData(cell(0), QStringLiteral("Gold: M\u00FCnzen")));
    EXPECT_TRUE(model.hasPlaceholderProblem(0));
    EXPECT_EQ(model.placeholderProblemCount(), 1u);
    // The index cell in its own colour, the text cell as an edited one.
    EXPECT_NE(background(0, ItemTableModel::IndexColumn),
              background(0, ItemTableModel::TextColumn));
    EXPECT_TRUE(
        cell(0).data(Qt::ToolTipRole).toString().contains(QStringLiteral("Placeholders: lost %d")));
    EXPECT_EQ(model.placeholderCheck(0).lost, std::vector<std::u16string>{u"%d"});

    ASSERT_TRUE(model.setData(cell(0), QStringLiteral("Gold: %d M\u00FCnzen")));
    EXPECT_FALSE(model.hasPlaceholderProblem(0));
    EXPECT_EQ(background(0, ItemTableModel::IndexColumn),
              background(0, ItemTableModel::TextColumn));
    model.closeTypingStep();

    // A line break is a placeholder too; undo and redo take the marks with the texts.
    ASSERT_TRUE(model.setData(cell(1), QStringLiteral("Zeile eins Zeile zwei")));
    EXPECT_TRUE(model.hasPlaceholderProblem(1));
    EXPECT_EQ(model.undoEdit(), 1);
    EXPECT_FALSE(model.hasPlaceholderProblem(1));
    EXPECT_EQ(model.redoEdit(), 1);
    EXPECT_TRUE(model.hasPlaceholderProblem(1));
    model.replaceTexts({{1, "Zeile eins\nZeile zwei"}, {2, "Ende %s"}});
    EXPECT_FALSE(model.hasPlaceholderProblem(1));
    EXPECT_TRUE(model.hasPlaceholderProblem(2));
    EXPECT_EQ(model.placeholderCheck(2).added, std::vector<std::u16string>{u"%s"});
    EXPECT_FALSE(cell(0).data(Qt::ToolTipRole).toString().contains(QStringLiteral("Placeholders")));
}

TEST_F(DeskModel, TheSourceIsTheListedTextThroughSavesUntilTheNextOpen) {
    ASSERT_TRUE(model.setData(cell(2), QStringLiteral("Ende")));
    EXPECT_EQ(model.listedText(2), "Quit");
    EXPECT_EQ(model.listedText(2), "Quit");
    EXPECT_EQ(model.listedText(0), "Gold: %d coins");  // never changed: the text itself

    // A Save appends the zero byte to every text and starts the edits afresh; the source stays.
    for (ItemRow& row : table.rows) row.text.push_back('\0');
    table.textsTerminated = true;
    model.startAfresh();
    EXPECT_EQ(model.edits().editedCount(), 0u);
    EXPECT_EQ(model.listedText(2), "Quit");
    EXPECT_EQ(model.currentText(2), "Ende");
    EXPECT_EQ(model.listedText(0), "Gold: %d coins");
    ASSERT_TRUE(model.setData(cell(0), QStringLiteral("Gold: M\u00FCnzen\u2205")));
    EXPECT_EQ(model.listedText(0), "Gold: %d coins");
    EXPECT_TRUE(model.hasPlaceholderProblem(0));

    // An Open lists the texts anew: they are their own sources, and nothing is marked.
    model.beginCommand();
    table.rows = {ItemRow{.text = "Neu"}};
    table.textsTerminated = false;
    model.endCommand();
    EXPECT_EQ(model.listedText(0), "Neu");
    EXPECT_EQ(model.placeholderProblemCount(), 0u);
}

TEST_F(DeskModel, TheOriginalTooltipShowsTheMarksOfTheCells) {
    ASSERT_TRUE(model.setData(cell(1), QStringLiteral("Zeile")));
    const QString tip = cell(1).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Original: Line one\u21B5Line two")))
        << qPrintable(tip);
}

TEST(DetailPaneText, LineBreakMarksBreakTheLine) {
    struct Case {
        const char16_t* shown;
        const char16_t* pane;
    };
    const Case cases[] = {
        {u"one\u21B5two", u"one\u21B5\ntwo"},
        {u"one\u21A4\u21B5two", u"one\u21A4\u21B5\ntwo"},  // CR LF: one break
        {u"one\u21A4two", u"one\u21A4\ntwo"},              // a lone CR breaks too
        {u"\u21B5\u21B5", u"\u21B5\n\u21B5\n"},
        {u"tab\u21E5and\u2205", u"tab\u21E5and\u2205"},  // other marks stay in the line
    };
    for (const Case& c : cases) {
        const QString shown = QString::fromUtf16(c.shown);
        const QString pane = QString::fromUtf16(c.pane);
        EXPECT_EQ(DetailPane::withBreaks(shown), pane) << qPrintable(shown);
        EXPECT_EQ(DetailPane::withoutBreaks(pane), shown) << qPrintable(pane);
    }
    // A line break typed or pasted into the pane is a line feed.
    EXPECT_EQ(DetailPane::withoutBreaks(QStringLiteral("a\nb\u21B5\n\nc")),
              QStringLiteral("a\u21B5b\u21B5\u21B5c"));
}

}  // namespace
}  // namespace zarn
