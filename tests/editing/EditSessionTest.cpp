// The edit session as a window drives it: the shown text of a row, typing stored as bytes of
// the code page, undo and redo across rows, the originals of edited rows, the sources and the
// placeholder marks.
#include <gtest/gtest.h>

#include "EditSession.h"
#include "Fixtures.h"

namespace zarn {
namespace {

using Rows = std::vector<int>;
using Texts = std::vector<std::string>;

class Session : public testing::Test {
protected:
    Session() {
        table.rows.clear();
        for (const char* text : {"Gold: %d coins", "Line one\nLine two", "Quit"})
            table.rows.push_back({.text = text});
    }

    Texts texts() const { return test::textsOf(table); }

    ItemTable table;
    CodePage codePage = *CodePage::byName("windows-1252");
    EditSession session{table, codePage};
};

TEST_F(Session, ShownTextsCarryTheMarksAndTypedMarksStoreTheirBytes) {
    EXPECT_EQ(session.shownText(1), u"Line one\u21B5Line two");
    EXPECT_EQ(session.storeTyped(1, u"Zeile\u21B5\u21E5\u2801"), EditSession::Stored::Changed);
    EXPECT_EQ(table.rows[1].text, "Zeile\n\t\x01");
    EXPECT_EQ(session.shownText(1), u"Zeile\u21B5\u21E5\u2801");
    EXPECT_EQ(session.shownOriginal(1), u"Line one\u21B5Line two");
    EXPECT_EQ(session.shownOriginal(0), std::nullopt);
    EXPECT_EQ(session.storeTyped(1, u"Zeile\u21B5\u21E5\u2801"), EditSession::Stored::Unchanged);
}

TEST_F(Session, TextsThePageCannotHoldAreRefusedAndChangeNothing) {
    std::size_t badIndex = 0;
    EXPECT_EQ(session.storeTyped(2, u"Ende \u03A9", &badIndex), EditSession::Stored::Refused);
    EXPECT_EQ(badIndex, 5u);
    EXPECT_FALSE(session.isEdited(2));
    EXPECT_FALSE(session.canUndo());

    table.textsEditable = false;  // an image container's items
    EXPECT_EQ(session.storeTyped(2, u"Ende"), EditSession::Stored::Refused);
    EXPECT_EQ(texts()[2], "Quit");
}

TEST_F(Session, UndoAndRedoGoAcrossRowsAndNameTheRowsTheyChanged) {
    session.storeTyped(0, u"Gold: %d M");
    session.storeTyped(0, u"Gold: %d M\u00FCnzen");
    session.closeTyping();
    session.storeTyped(2, u"Ende");
    EXPECT_EQ(session.replaceTexts({{1, "Eins"}, {2, "Aus"}}), (Rows{1, 2}));

    EXPECT_EQ(session.undo(), (Rows{1, 2}));
    EXPECT_EQ(texts(), (Texts{"Gold: %d M\xFCnzen", "Line one\nLine two", "Ende"}));
    EXPECT_EQ(session.undo(), Rows{2});
    EXPECT_EQ(session.undo(), Rows{0});  // the typing of one visit is one step
    EXPECT_EQ(session.undo(), Rows{});
    EXPECT_FALSE(session.canUndo());
    EXPECT_EQ(session.edits().editedCount(), 0u);
    EXPECT_EQ(session.redo(), Rows{0});
    EXPECT_TRUE(session.isEdited(0));
    EXPECT_TRUE(session.canRedo());

    session.startAfresh();  // a completed Save
    EXPECT_FALSE(session.isEdited(0));
    EXPECT_FALSE(session.canUndo());
    EXPECT_EQ(session.listedText(0), "Gold: %d coins");  // the source stays until an Open
    session.clear();                                     // an Open
    EXPECT_EQ(session.listedText(0), "Gold: %d M\xFCnzen");
}

TEST_F(Session, RowsThatLoseOrAddAPlaceholderAreMarkedUntilMended) {
    session.storeTyped(0, u"Gold: M\u00FCnzen");
    session.storeTyped(2, u"Ende %s");
    EXPECT_TRUE(session.hasPlaceholderProblem(0));
    EXPECT_EQ(session.placeholderCheck(2).added, std::vector<std::u16string>{u"%s"});
    EXPECT_EQ(session.placeholderProblemCount(), 2u);
    session.storeTyped(0, u"Gold: %d M\u00FCnzen");
    EXPECT_FALSE(session.hasPlaceholderProblem(0));
    EXPECT_EQ(session.placeholderProblemCount(), 1u);
    // The marks follow the texts that undo puts back.
    EXPECT_EQ(session.undo(), Rows{0});
    EXPECT_TRUE(session.hasPlaceholderProblem(0));
    EXPECT_EQ(session.undo(), Rows{2});
    EXPECT_EQ(session.undo(), Rows{0});  // back to the listed text: nothing to check
    EXPECT_EQ(session.placeholderProblemCount(), 0u);
}

TEST_F(Session, ATranslationIsOneStepAndKeepsTheZeroByteASaveAppended) {
    for (ItemRow& row : table.rows) row.text.push_back('\0');
    table.textsTerminated = true;
    const Rows changed =
        session.loadTranslation({{2, "Ende"}, {0, "Gold: %d"}, {1, "Line one\nLine two"}});
    EXPECT_EQ(changed, (Rows{0, 2}));  // row 1 was translated as it stands
    EXPECT_TRUE(session.sources().translatedAsListed(1));
    EXPECT_EQ(table.rows[2].text, std::string("Ende\0", 5));
    EXPECT_EQ(session.currentText(2), "Ende");
    EXPECT_EQ(session.listedText(2), "Quit");
    EXPECT_EQ(session.undo(), (Rows{0, 2}));
    EXPECT_EQ(session.currentText(2), "Quit");
}

TEST_F(Session, AnotherCodePageRenewsTheMarks) {
    // In windows-1251 the byte 0xB9 is the numero sign, in windows-1252 a superscript one.
    session.storeTyped(2, u"Quit \u00B9");
    EXPECT_FALSE(session.hasPlaceholderProblem(2));
    codePage = *CodePage::byName("windows-1251");
    session.codePageChanged();
    EXPECT_EQ(session.shownText(2), u"Quit \u2116");
    EXPECT_FALSE(session.hasPlaceholderProblem(2));
}

TEST(SourceTexts, KeepsTheListingAndWhatALoadedFileTranslatedAsItStands) {
    SourceTexts sources;
    sources.keep(1, "Shield", false);
    sources.keep(1, "Schild", false);  // the first change holds the listing
    EXPECT_EQ(sources.listed(1, "Schildchen", false), "Shield");
    sources.noteLoaded(0, "Schwert", "Sword");
    sources.noteLoaded(2, "OK", "OK");  // translated as it stands
    EXPECT_FALSE(sources.translatedAsListed(0));
    EXPECT_TRUE(sources.translatedAsListed(2));
    // The zero byte a Save appended belongs to no text.
    sources.keep(3, std::string_view("Bow\0", 4), true);
    EXPECT_EQ(sources.listed(3, "Bogen", true), "Bow");
    EXPECT_EQ(sources.listed(4, std::string_view("Axe\0", 4), true), "Axe");
    EXPECT_EQ(sources.listed(4, std::string_view("Axe\0", 4), false), std::string_view("Axe\0", 4));
    sources.clear();
    EXPECT_EQ(sources.listed(1, "Schildchen", false), "Schildchen");
    EXPECT_FALSE(sources.translatedAsListed(2));
}

TEST(SourceTexts, KeepsEveryListingWhateverItsSizeAndVisitsTheChangedRowsInOrder) {
    SourceTexts sources;
    const std::string large(std::size_t{3} << 20, 'L');  // larger than a block of kept texts
    sources.keep(7, "", false);                          // an empty listing is one too
    sources.keep(2, large, false);
    sources.keep(5, "Helm", false);
    sources.keep(999'999, "Last", false);  // far beyond the others: rows of a million
    sources.keep(5000, "Middle", false);
    EXPECT_EQ(sources.listed(7, "Neu", false), "");
    EXPECT_EQ(sources.listed(2, "Groß", false), large);
    EXPECT_EQ(sources.listed(5, "Helm", false), "Helm");
    EXPECT_EQ(sources.listed(9, "Rest", false), "Rest");  // between the changed rows
    EXPECT_EQ(sources.listed(999'999, "Letzte", false), "Last");
    EXPECT_EQ(sources.listed(1'000'000, "Rest", false), "Rest");  // beyond every changed row
    std::vector<int> visited;
    sources.forEachChangedRow([&](int row) { visited.push_back(row); });
    EXPECT_EQ(visited, (Rows{2, 5, 7, 5000, 999'999}));
}

}  // namespace
}  // namespace zarn
