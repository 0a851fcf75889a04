// The real window as a translator edits in it: marks on edited texts, undo and redo across
// cells, the caret where a click puts it, and the find bar.
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "DialogScript.h"
#include "EditControls.h"
#include "FindBar.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "Messages.h"
#include "TestFiles.h"
#include "UResText.h"
#include "WindowFixture.h"

namespace {

// Plays a translator's session in the real window: types in the cells, saves, opens, searches and
// replaces, then reads the result from the model, the marks and the counter of edited texts. The
// focus matters, since Ctrl+Z in a cell's editor first takes back the typing of this visit, while
// on a button it goes straight to the window's history. The editor belongs to the current row, so
// after a change of row the tests fetch it again. Each test opens a window of its own, while the
// folders are shared.
bool marked(TForm1& form, int row) {
    return textCell(form, row).data(Qt::BackgroundRole).isValid();
}

}  // namespace

class WindowEditTest : public QObject {
    Q_OBJECT

private:
    Folders m_folders;

private Q_SLOTS:
    void initTestCase() { zarn::setUpApplication(); }

    void editsAreMarkedAndUndoneAcrossCells() {
        auto form = openWindowWith(m_folders, {"Hello", "World", "Quit"});
        QCOMPARE(editCount(*form), QStringLiteral("Edited texts: 0"));
        QLineEdit* editor = focusedEditor(*form);
        QVERIFY(editor);

        // One visit of a cell, typed in several keystrokes; then the next cell.
        editor->selectAll();
        // All the keystrokes of one visit to a cell make one step of the history; leaving the cell
        // with Down closes it. Two visits are made here, and row 2 is only entered, so two steps
        // are on record.
        QTest::keyClicks(editor, QStringLiteral("Help"));
        QTest::keyClick(editor, Qt::Key_Escape);  // still undoes nothing
        QCOMPARE(editor->text(), QStringLiteral("Help"));
        // The open editor, lying over its cell, carries the cell's mark.
        const QColor mark = textCell(*form, 0).data(Qt::BackgroundRole).value<QBrush>().color();
        QCOMPARE(editor->palette().color(QPalette::Base), mark);
        QTest::keyClick(editor, Qt::Key_Down);
        editor = focusedEditor(*form);
        QVERIFY(editor);
        QCOMPARE(editor->selectedText(), QStringLiteral("World"));  // the keyboard selects all
        QTest::keyClicks(editor, QStringLiteral("Earth"));
        QTest::keyClick(editor, Qt::Key_Down);

        QCOMPARE(textsOf(*form), QStringList({"Help", "Earth", "Quit"}));
        QVERIFY(marked(*form, 0));
        QVERIFY(marked(*form, 1));
        QVERIFY(!marked(*form, 2));
        // The mark shows in column 0 as well as in the text cell, but not in column 1.
        QVERIFY(form->itemModel()->index(1, 0).data(Qt::BackgroundRole).isValid());
        QVERIFY(form->itemModel()->index(1, 1).data(Qt::BackgroundRole).isNull());
        QVERIFY(textCell(*form, 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("Original: Hello")));
        QVERIFY(textCell(*form, 2).data(Qt::ToolTipRole).isNull());
        QCOMPARE(editCount(*form), QStringLiteral("Edited texts: 2"));

        // Ctrl+Z in the editor of an untouched cell undoes the last visit, and shows its row.
        editor = focusedEditor(*form);
        QVERIFY(editor);
        // Row 2 was entered but not typed in, so its editor has nothing of its own to undo and the
        // key passes on to the window's history. That undoes the visit to row 1 and moves there,
        // so that the change is seen.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(textsOf(*form), QStringList({"Help", "World", "Quit"}));
        QCOMPARE(form->SG1->currentIndex(), textCell(*form, 1));
        QVERIFY(!marked(*form, 1));
        QCOMPARE(editCount(*form), QStringLiteral("Edited texts: 1"));
        editor = focusedEditor(*form);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("World"));
        QVERIFY(editor->palette().color(QPalette::Base) != mark);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(textsOf(*form), QStringList({"Hello", "World", "Quit"}));
        QCOMPARE(form->SG1->currentIndex(), textCell(*form, 0));
        QCOMPARE(editCount(*form), QStringLiteral("Edited texts: 0"));

        // Redo from the editor, then undo and redo from a button: the keys work window-wide.
        editor = focusedEditor(*form);
        QVERIFY(editor);
        // Redo answers to Ctrl+Shift+Z here and to Ctrl+Y below. The steps come back in the order
        // they were made, row 0 first and then row 1.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(textsOf(*form), QStringList({"Help", "World", "Quit"}));
        form->btnAbout->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(form->btnAbout->hasFocus(), kWait);
        QTest::keyClick(form->btnAbout, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(textsOf(*form), QStringList({"Help", "Earth", "Quit"}));
        QTest::keyClick(form->btnAbout, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(textsOf(*form), QStringList({"Help", "World", "Quit"}));

        // Inside the cell, the editor's own undo goes first: only this visit's typing.
        form->SG1->setCurrentIndex(textCell(*form, 2));
        form->SG1->setFocus();
        editor = focusedEditor(*form);
        QVERIFY(editor);
        // Puts the caret behind the text and drops the selection; with "Quit" still selected, the
        // typing would replace it.
        editor->end(false);
        QTest::keyClicks(editor, QStringLiteral("!!"));
        QCOMPARE(textsOf(*form).at(2), QStringLiteral("Quit!!"));
        // One press takes both characters back, within the editor; with nothing left there, the
        // next goes to the history and undoes the "Help" of row 0.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(textsOf(*form), QStringList({"Help", "World", "Quit"}));
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);  // then the visit before
        QCOMPARE(textsOf(*form), QStringList({"Hello", "World", "Quit"}));
    }

    void openAndSaveStartAfresh() {
        auto form = openWindowWith(m_folders, {"One", "Two"});
        QLineEdit* editor = focusedEditor(*form);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Uno"));
        QCOMPARE(editCount(*form), QStringLiteral("Edited texts: 1"));
        // The open editor lies over the cell: hovering over it shows the original all the same.
        QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), editor->mapToGlobal(QPoint(2, 2)));
        // The hover is sent as an event, as no real pointer rests on the editor. It goes to the
        // editor, not to the table, since that is the widget a pointer would be over.
        QApplication::sendEvent(editor, &hover);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::text().contains(QStringLiteral("Original: One")), kWait);
        QToolTip::hideText();

        // The zero byte Save appends is no edit; the saved texts are the new originals.
        BoxSeen ready;
        // The Save ends in a message box, so the click is made together with its answer; readBox()
        // stores what the box said in ready.
        CLICK_AND_ANSWER(form->btnSaveRes, DialogScript::readBox(&ready));
        QVERIFY(ready.text.startsWith(QStringLiteral("Output File Ready: ")));
        QCOMPARE(editCount(*form), QStringLiteral("Edited texts: 0"));
        QVERIFY(!marked(*form, 0));
        QVERIFY(!form->itemModel()->edits().canUndo());
        // Both texts gain one zero character, the untouched "Two" included: "Uno" is now four
        // characters long.
        const QStringList saved = {QStringLiteral("Uno") + QChar(0),
                                   QStringLiteral("Two") + QChar(0)};
        QCOMPARE(textsOf(*form), saved);

        // An edit after the Save is undone back to the saved text, and no further.
        form->activateWindow();
        // The message box was a window of its own, so the form has to be active again before
        // setFocus() can give a cell real focus.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->SG1->setCurrentIndex(textCell(*form, 1));
        form->SG1->setFocus();
        editor = focusedEditor(*form);
        QVERIFY(editor);
        // The selection takes in the zero at the end, so the text after typing is "Dos" without
        // one; the undo brings "Two" back with it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Dos"));
        QCOMPARE(textsOf(*form).at(1), QStringLiteral("Dos"));
        form->btnAbout->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(form->btnAbout->hasFocus(), kWait);
        QTest::keyClick(form->btnAbout, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(textsOf(*form), saved);
        // A second press finds nothing to undo. Had the steps from before the Save been kept, row
        // 0 would go back to "One".
        QTest::keyClick(form->btnAbout, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(textsOf(*form), saved);

        // An Open forgets the edits made before it.
        form->SG1->setFocus();
        editor = focusedEditor(*form);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Eins"));
        QCOMPARE(editCount(*form), QStringLiteral("Edited texts: 1"));
        BoxSeen done;
        // Two answers in the order of the dialogs: the file, then the box that says Done. The
        // unsaved "Eins" is dropped without a question. The Save went to another file, so the
        // source still reads One and Two.
        CLICK_AND_ANSWER(form->btnOpenRes,
                         DialogScript::chooseFile(m_folders.source(QStringLiteral("menutext.res"))),
                         DialogScript::readBox(&done));
        QCOMPARE(done.text, QStringLiteral("Done"));
        QCOMPARE(editCount(*form), QStringLiteral("Edited texts: 0"));
        QVERIFY(!form->itemModel()->edits().canUndo());
        QCOMPARE(textsOf(*form), QStringList({"One", "Two"}));
    }

    void clickPutsTheCaretWhereItWasMade() {
        auto form = openWindowWith(m_folders, {"One", "Abcdefghijklmnopqrstuvwxyz"});
        QVERIFY(focusedEditor(*form));
        const QRect cell = form->SG1->visualRect(textCell(*form, 1));
        // Three cell heights in from the left lands among the 26 letters and at neither end. The
        // two range checks below make sure of that, as a caret put at an end would prove nothing.
        const QPoint at(cell.left() + cell.height() * 3, cell.center().y());
        QTest::mouseClick(form->SG1->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(form->SG1->currentIndex(), textCell(*form, 1));
        QLineEdit* editor = focusedEditor(*form);
        QVERIFY(editor);
        QVERIFY(!editor->hasSelectedText());
        // The point is in the viewport's coordinates, so it is mapped into the editor before the
        // editor is asked which position lies there. A click selects nothing, unlike the arrow
        // keys, which select the whole text.
        QCOMPARE(editor->cursorPosition(),
                 editor->cursorPositionAt(editor->mapFrom(form->SG1->viewport(), at)));
        QVERIFY(editor->cursorPosition() > 0);
        QVERIFY(editor->cursorPosition() < editor->text().size());
    }

    void findBarFindsCountsAndGoesToAnIndex() {
        auto form = openWindowWith(m_folders, {"Gold coins", "A sword", "gold and GOLD", "Bread", "Golden gate"});
        const QList<QRect> before = {form->btnOpenRes->geometry(), form->btnSaveRes->geometry(),
                                     form->btnAbout->geometry(), form->PageControl1->geometry(),
                                     form->SG1->geometry()};
        zarn::FindBar* bar = form->findBar();
        QVERIFY(!bar->isVisible());
        QVERIFY(focusedEditor(*form));
        form->SG1->editor()->setCursorPosition(0);  // the search goes on from the caret

        QTest::keyClick(form->SG1->editor(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(bar->findField()->hasFocus(), kWait);
        // The bar lies over the table: no control of the window moves.
        QCOMPARE((QList<QRect>{form->btnOpenRes->geometry(), form->btnSaveRes->geometry(),
                               form->btnAbout->geometry(), form->PageControl1->geometry(),
                               form->SG1->geometry()}),
                 before);
        QVERIFY(form->SG1->geometry().contains(bar->geometry()));

        QTest::keyClicks(bar->findField(), QStringLiteral("gold"));
        // Row and start of the selection together name one occurrence, which the row alone could
        // not: row 2 has two.
        const auto selected = [&] {
            return std::pair(form->SG1->currentIndex().row(),
                             form->SG1->editor()->selectionStart());
        };
        // Without match case there are four: row 0 at 0, row 2 at 0 and at 9, and row 4 at 0. The
        // steps below go forward to the third, back to the first, and round to the fourth.
        QTest::keyClick(bar->findField(), Qt::Key_Return);
        QCOMPARE(selected(), std::pair(0, 0));
        QCOMPARE(form->SG1->editor()->selectedText(), QStringLiteral("Gold"));
        QCOMPARE(bar->status()->text(), QStringLiteral("Match 1 of 4"));
        QTest::keyClick(bar->findField(), Qt::Key_F3);
        QCOMPARE(selected(), std::pair(2, 0));
        QTest::keyClick(bar->findField(), Qt::Key_Return);
        QCOMPARE(selected(), std::pair(2, 9));
        QCOMPARE(bar->status()->text(), QStringLiteral("Match 3 of 4"));
        QTest::keyClick(bar->findField(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(selected(), std::pair(2, 0));
        QTest::keyClick(bar->findField(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(selected(), std::pair(0, 0));
        QTest::keyClick(bar->findField(), Qt::Key_Return, Qt::ShiftModifier);  // wraps round
        QCOMPARE(selected(), std::pair(4, 0));
        QCOMPARE(bar->status()->text(), QStringLiteral("Match 4 of 4"));

        // Match case; and a text that is nowhere.
        bar->matchCase()->setChecked(true);
        // Only the small gold at the start of row 2 is left, and from row 4 the search has to wrap
        // round to reach it.
        QTest::keyClick(bar->findField(), Qt::Key_Return);
        QCOMPARE(selected(), std::pair(2, 0));
        QCOMPARE(bar->status()->text(), QStringLiteral("Match 1 of 1"));
        bar->findField()->setText(QStringLiteral("silver"));
        QTest::keyClick(bar->findField(), Qt::Key_Return);
        QCOMPARE(bar->status()->text(), QStringLiteral("No matches"));

        // Ctrl+G: to an index; an index that is not listed is said so.
        QTest::keyClick(bar->findField(), Qt::Key_G, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(bar->indexField()->hasFocus(), kWait);
        QTest::keyClicks(bar->indexField(), QStringLiteral("9"));
        QTest::keyClick(bar->indexField(), Qt::Key_Return);
        QCOMPARE(bar->status()->text(), QStringLiteral("No item with index 9"));
        bar->indexField()->setText(QStringLiteral("3"));
        QTest::keyClick(bar->indexField(), Qt::Key_Return);
        QCOMPARE(form->SG1->currentIndex(), textCell(*form, 3));
        QVERIFY(focusedEditor(*form));  // ready to edit the text

        // F3 from the table finds on; Escape in the bar puts it away, the focus back in the table.
        bar->findField()->setText(QStringLiteral("sword"));
        // F3 in the cell uses the text in the bar's find field. From row 3 the search runs off the
        // end and wraps to "A sword", where the word starts at 2.
        QTest::keyClick(form->SG1->editor(), Qt::Key_F3);
        QCOMPARE(selected(), std::pair(1, 2));
        QTest::keyClick(form->SG1->editor(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(bar->findField()->hasFocus(), kWait);
        QTest::keyClick(bar->findField(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(focusedEditor(*form));
        QCOMPARE(textsOf(*form).at(1), QStringLiteral("A sword"));  // finding changed nothing
    }

    void replaceAndReplaceAll() {
        auto form = openWindowWith(m_folders, {"Gold coins", "A sword", "gold and GOLD", "Bread"});
        zarn::FindBar* bar = form->findBar();
        QVERIFY(focusedEditor(*form));
        form->SG1->editor()->setCursorPosition(0);
        QTest::keyClick(form->SG1->editor(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(bar->findField()->hasFocus(), kWait);
        bar->findField()->setText(QStringLiteral("gold"));
        bar->replaceField()->setText(QStringLiteral("silver"));

        // Replace: the first press shows the occurrence, the next replaces it and finds on.
        QPushButton* replace = bar->findChild<QPushButton*>(QStringLiteral("replaceOne"));
        replace->click();
        QCOMPARE(textsOf(*form).at(0), QStringLiteral("Gold coins"));
        replace->click();
        QCOMPARE(textsOf(*form).at(0), QStringLiteral("silver coins"));
        // Row 1 has no gold, so the search goes on to row 2. The replacement is put in as written:
        // "Gold" becomes "silver" with no capital.
        QCOMPARE(form->SG1->currentIndex(), textCell(*form, 2));
        QCOMPARE(form->SG1->editor()->selectedText(), QStringLiteral("gold"));

        // Replace All is one step, undone and redone at once.
        QPushButton* replaceAll = bar->findChild<QPushButton*>(QStringLiteral("replaceAll"));
        // Row 0 was done by the single Replace, so two occurrences are left, both in row 2. The
        // count of edited texts takes in both rows.
        replaceAll->click();
        const QStringList replaced = {"silver coins", "A sword", "silver and silver", "Bread"};
        QCOMPARE(textsOf(*form), replaced);
        QCOMPARE(bar->status()->text(), QStringLiteral("Replaced 2 in 1 texts"));
        QCOMPARE(editCount(*form), QStringLiteral("Edited texts: 2"));
        form->btnOpenRes->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(form->btnOpenRes->hasFocus(), kWait);
        // Takes back both replacements in row 2 at once; the single Replace in row 0 was a step of
        // its own and stays.
        QTest::keyClick(form->btnOpenRes, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(textsOf(*form),
                 QStringList({"silver coins", "A sword", "gold and GOLD", "Bread"}));
        QTest::keyClick(form->btnOpenRes, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(textsOf(*form), replaced);

        // A replacement the code page cannot hold is reported with the indexes it left alone.
        bar->findField()->setText(QStringLiteral("silver"));
        // windows-1252 has no U+03A9, so the replacement cannot be stored in row 0 or row 2, the
        // two that hold silver. Each is left whole, and the refusal comes in a message box, so the
        // click needs a scripted answer.
        bar->replaceField()->setText(QStringLiteral("\u03A9"));
        BoxSeen refused;
        CLICK_AND_ANSWER(replaceAll, DialogScript::readBox(&refused));
        QCOMPARE(refused.text, QStringLiteral("Not replaced in 2 texts: the code page windows-1252 "
                                              "cannot hold the replacement there. Indexes: 0, 2."));
        QCOMPARE(refused.title, QString::fromLatin1(zarn::kApplicationTitle));
        QCOMPARE(textsOf(*form), replaced);
        BoxSeen refusedOne;
        replace->click();  // shows the occurrence: the redo left the first changed row current
        QCOMPARE(form->SG1->currentIndex(), textCell(*form, 0));
        CLICK_AND_ANSWER(replace, DialogScript::readBox(&refusedOne));
        QCOMPARE(refusedOne.text, QStringLiteral("Not replaced: the code page windows-1252 cannot "
                                                 "hold the replacement in the text of index 0."));
        QCOMPARE(textsOf(*form), replaced);
    }
};

QTEST_MAIN(WindowEditTest)
#include "window_edit_test.moc"
