// The item table's model as the views and commands see the edit history through it.
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "ItemTableModel.h"

namespace zarn {
namespace {

class ModelEdits : public testing::Test {
protected:
    ModelEdits() {
        table.rows.clear();
        for (const char* text : {"Hello", "World", "Quit"}) table.rows.push_back({.text = text});
    }

    QModelIndex text(int row) const { return model.index(row, ItemTableModel::TextColumn); }
    std::vector<std::string> texts() const { return test::textsOf(table); }
    bool marked(int row, int column) const {
        return model.index(row, column).data(Qt::BackgroundRole).isValid();
    }

    ItemTable table;
    CodePage codePage = *CodePage::byName("windows-1252");
    ItemTableModel model{table, codePage};
};

using Texts = std::vector<std::string>;

TEST_F(ModelEdits, TypedTextsAreMarkedWithTheirOriginals) {
    ASSERT_TRUE(model.setData(text(1), QStringLiteral("W<b>rld")));
    EXPECT_TRUE(marked(1, ItemTableModel::TextColumn));
    EXPECT_TRUE(marked(1, ItemTableModel::IndexColumn));
    EXPECT_FALSE(marked(1, ItemTableModel::SizeColumn));
    EXPECT_FALSE(marked(0, ItemTableModel::TextColumn));
    EXPECT_TRUE(
        text(1).data(Qt::ToolTipRole).toString().contains(QStringLiteral("Original: World")));
    ASSERT_TRUE(model.setData(text(0), QStringLiteral("He")));
    ASSERT_TRUE(model.setData(text(0), QStringLiteral("Hi")));
    model.closeTypingStep();
    model.setData(text(2), QStringLiteral("Exit"));
    EXPECT_EQ(model.edits().editedCount(), 3u);

    // A text the code page cannot hold is refused and records nothing.
    EXPECT_FALSE(model.setData(text(2), QStringLiteral("\u03A9")));
    EXPECT_EQ(texts(), (Texts{"Hi", "W<b>rld", "Exit"}));

    EXPECT_EQ(model.undoEdit(), 2);
    EXPECT_EQ(model.undoEdit(), 0);  // "He" and "Hi" were typed in one visit of row 0
    EXPECT_EQ(model.undoEdit(), 1);
    EXPECT_EQ(model.undoEdit(), -1);
    EXPECT_EQ(texts(), (Texts{"Hello", "World", "Quit"}));
    EXPECT_EQ(model.redoEdit(), 1);
    EXPECT_EQ(texts(), (Texts{"Hello", "W<b>rld", "Quit"}));
}

TEST_F(ModelEdits, ReplacedTextsAreOneStepAndAFreshStartForgetsAll) {
    model.replaceTexts({{0, "Jello"}, {2, "Quilt"}});
    EXPECT_EQ(texts(), (Texts{"Jello", "World", "Quilt"}));
    EXPECT_EQ(model.edits().editedCount(), 2u);
    EXPECT_EQ(model.undoEdit(), 0);
    EXPECT_EQ(texts(), (Texts{"Hello", "World", "Quit"}));
    EXPECT_EQ(model.redoEdit(), 0);

    model.startAfresh();  // a completed Save
    EXPECT_EQ(model.edits().editedCount(), 0u);
    EXPECT_EQ(model.undoEdit(), -1);
    EXPECT_EQ(texts(), (Texts{"Jello", "World", "Quilt"}));

    // The original shows as it is: markup in it is shown, not rendered.
    model.setData(text(2), QStringLiteral("<b>Quilt</b>"));
    model.startAfresh();
    model.setData(text(2), QStringLiteral("Quilt"));
    EXPECT_TRUE(text(2)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("Original: &lt;b&gt;Quilt&lt;/b&gt;")));

    model.beginCommand();  // an Open
    model.endCommand();
    EXPECT_EQ(model.edits().editedCount(), 0u);
    EXPECT_EQ(model.undoEdit(), -1);
}

}  // namespace
}  // namespace zarn
