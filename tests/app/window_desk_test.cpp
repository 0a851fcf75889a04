// The real window as a translator's desk: the detail pane, the rows whose placeholders differ
// from their original's, the search options, and the translation file as the work file.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "DetailPane.h"
#include "DialogScript.h"
#include "FindBar.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "Messages.h"
#include "TestFiles.h"
#include "UResText.h"
#include "WindowFixture.h"

namespace {

// Works the real window through keys, the model and scripted dialogs, then reads back the texts,
// the detail pane, the find bar's status and the files written. Typing in the pane, Replace All
// and a loaded translation can each be undone as a single step. Loads and writes run through two
// helpers, which set up the answers to the dialogs before they start the command. The rectangles
// returned here are taken before and after a step to show that no design control moved.
QList<QRect> designPlaces(TForm1& form) {
    return {form.btnOpenRes->geometry(), form.btnSaveRes->geometry(), form.btnAbout->geometry(),
            form.PageControl1->geometry(), form.SG1->geometry()};
}

}  // namespace

class WindowDeskTest : public QObject {
    Q_OBJECT

private:
    Folders m_folders;

    // Runs the load command on `file` and returns what its message box said.
    BoxSeen loadTranslation(TForm1& form, const QString& file) {
        // The order of the two declarations matters: script is given the address of seen, so seen
        // must outlive it. script must also exist before the command is called, as its answers go
        // to the dialogs that the command opens, first the file dialog and then the message box.
        BoxSeen seen;
        DialogScript script({DialogScript::chooseFile(file), DialogScript::readBox(&seen)});
        form.loadTranslationClick();
        // A helper that returns a value cannot use QVERIFY, which returns without one, so trouble
        // is only logged. On a timeout seen may come back unfilled, and a caller that compares its
        // text then fails.
        if (!QTest::qWaitFor([&] { return script.finished(); }, kWait))
            qWarning("the load's dialogs were not answered");
        if (!script.problems().isEmpty()) qWarning("%s", qPrintable(script.problems().join(u';')));
        return seen;
    }

    BoxSeen writeTranslation(TForm1& form, const QString& file) {
        BoxSeen seen;
        // The same order as for a load. The name chosen settles the format: in the test below
        // menutext.po gives PO entries and menutext.csv gives CSV rows, with no dialog in between
        // to ask.
        DialogScript script({DialogScript::chooseFile(file), DialogScript::readBox(&seen)});
        form.writeTranslationClick();
        if (!QTest::qWaitFor([&] { return script.finished(); }, kWait))
            qWarning("the write's dialogs were not answered");
        if (!script.problems().isEmpty()) qWarning("%s", qPrintable(script.problems().join(u';')));
        return seen;
    }

private Q_SLOTS:
    void initTestCase() { zarn::setUpApplication(); }

    void detailPaneShowsTheRowWholeAndEditsIt() {
        auto form = openWindowWith(m_folders, {"Gold: %d coins", "Line one\r\nLine two", "Quit"});
        zarn::DetailPane* pane = form->detailPane();
        const QList<QRect> before = designPlaces(*form);
        QVERIFY(!pane->isVisible());
        QVERIFY(focusedEditor(*form));
        QTest::keyClick(form->SG1->editor(), Qt::Key_F2);
        QVERIFY(pane->isVisible());
        QCOMPARE(designPlaces(*form), before);
        QVERIFY(form->SG1->geometry().contains(pane->geometry()));
        QCOMPARE(pane->findChild<QLabel*>(QStringLiteral("detailTitle"))->text(),
                 QStringLiteral("Item 0"));
        QCOMPARE(pane->sourceBytes()->text(), QStringLiteral("Original: 14 bytes"));

        // The current row, with its line break marked and breaking the line.
        QTest::keyClick(form->SG1->editor(), Qt::Key_Down);
        QCOMPARE(pane->sourceView()->toPlainText(),
                 QStringLiteral("Line one\u21A4\u21B5\nLine two"));
        QCOMPARE(pane->textEdit()->toPlainText(), pane->sourceView()->toPlainText());
        // The count is of the stored text: 8 + 2 + 8, with \r\n as two bytes. The pane shows that
        // break as three characters, two marks and a line break of its own.
        QCOMPARE(pane->textBytes()->text(), QStringLiteral("Text: 18 bytes"));
        QCOMPARE(pane->placeholderResult()->text(),
                 QStringLiteral("Placeholders: none lost or added"));

        // Typing in the pane edits the cell; Enter types a line feed; the pane's own line
        // break goes with its mark.
        pane->textEdit()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(pane->textEdit()->hasFocus(), kWait);
        pane->textEdit()->selectAll();
        QTest::keyClicks(pane->textEdit(), QStringLiteral("Eins"));
        QTest::keyClick(pane->textEdit(), Qt::Key_Return);
        QTest::keyClicks(pane->textEdit(), QStringLiteral("Zwei"));
        // One text in three forms: stored with a bare line feed, in the pane with the mark and a
        // break, in the cell with the mark alone on a single line.
        QCOMPARE(textsOf(*form).at(1), QStringLiteral("Eins\nZwei"));
        QCOMPARE(pane->textEdit()->toPlainText(), QStringLiteral("Eins\u21B5\nZwei"));
        QCOMPARE(form->SG1->editor()->text(), QStringLiteral("Eins\u21B5Zwei"));
        // 4 + 1 + 4 bytes. The original breaks its line with \r\n and this text with \n alone, so
        // the check of placeholders reports the pair as lost.
        QCOMPARE(pane->textBytes()->text(), QStringLiteral("Text: 9 bytes"));
        QVERIFY(pane->placeholderResult()->text().contains(QStringLiteral("lost \\r\\n")));
        QTextCursor caret = pane->textEdit()->textCursor();
        // The letters of "Eins" take positions 0 to 3, the mark 4 and the break 5, so the caret at
        // 6 stands before the Z. One Backspace there must remove the break and its mark together,
        // as both stand for the one line feed in the text.
        caret.setPosition(6);  // after the pane's break
        pane->textEdit()->setTextCursor(caret);
        QTest::keyClick(pane->textEdit(), Qt::Key_Backspace);
        QCOMPARE(textsOf(*form).at(1), QStringLiteral("EinsZwei"));
        // A character the code page cannot hold is refused, as in the cell.
        pane->textEdit()->insertPlainText(QStringLiteral("\u03A9"));
        QCOMPARE(textsOf(*form).at(1), QStringLiteral("EinsZwei"));
        QCOMPARE(editCount(*form), QStringLiteral("Edited texts: 1"));

        // The pane's typing is one step of the window's undo.
        QTest::keyClick(pane->textEdit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(textsOf(*form).at(1), QStringLiteral("Line one\r\nLine two"));
        QCOMPARE(pane->textEdit()->toPlainText(), pane->sourceView()->toPlainText());
        QTest::keyClick(pane->textEdit(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(textsOf(*form).at(1), QStringLiteral("EinsZwei"));

        // Its left edge widens it; the design controls stay.
        auto* grip = pane->findChild<QWidget*>(QStringLiteral("detailGrip"));
        QVERIFY(grip);
        const int width = pane->width();
        // Pressed at x 2 and moved to x -58, the edge travels 60 pixels to the left. The pane is
        // widened from its left side, so it gains exactly those 60. The move names the left button
        // as held, as in a real drag.
        QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(2, 20));
        QMouseEvent drag(QEvent::MouseMove, QPointF(2 - 60, 20),
                         grip->mapToGlobal(QPointF(2 - 60, 20)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grip, &drag);
        QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(-58, 20));
        QCOMPARE(pane->width(), width + 60);
        QCOMPARE(designPlaces(*form), before);

        // From the table's context menu too; hiding gives the focus back to the table.
        QVERIFY(form->SG1->contextMenu()->actions().contains(pane->toggleAction()));
        pane->toggleAction()->trigger();
        QVERIFY(!pane->isVisible());
        QVERIFY(focusedEditor(*form));
    }

    void placeholderProblemsAreMarkedAndSteppedThrough() {
        auto form = openWindowWith(m_folders, {"Gold: %d coins", "Plain", "^C3Red^C and {0}", "Quit %s"});
        zarn::ItemTableModel* model = form->itemModel();
        // Row 0 loses %d, row 1 has no placeholders, row 2 keeps ^C3, ^C and {0}, and row 3 adds
        // %d to its %s. All four are edited, so the edit mark alone cannot explain a difference
        // between them.
        QVERIFY(model->setData(textCell(*form, 0), QStringLiteral("Gold: M\u00FCnzen")));
        QVERIFY(model->setData(textCell(*form, 1), QStringLiteral("Schlicht")));
        QVERIFY(model->setData(textCell(*form, 2), QStringLiteral("^C3Rot^C und {0}")));
        QVERIFY(model->setData(textCell(*form, 3), QStringLiteral("Ende %s %d")));
        // An edited row has its edit mark in both cells, so equal colours mean no problem and a
        // different Index cell means one. Comparing the two cells spares the test from naming a
        // colour.
        const auto problemMark = [&](int row) {
            return model->index(row, zarn::ItemTableModel::IndexColumn)
                       .data(Qt::BackgroundRole)
                       .value<QBrush>()
                       .color() !=
                   textCell(*form, row).data(Qt::BackgroundRole).value<QBrush>().color();
        };
        QVERIFY(problemMark(0));
        QVERIFY(!problemMark(1));
        QVERIFY(!problemMark(2));
        QVERIFY(problemMark(3));

        zarn::FindBar* bar = form->findBar();
        bar->setScope(zarn::FindBar::ProblemTexts);
        // From row 1 the search passes row 2, edited but without a problem, and stops at row 3.
        // The problems are rows 0 and 3, so it is the second of two.
        form->SG1->setCurrentIndex(textCell(*form, 1));
        QTest::keyClick(form->SG1, Qt::Key_F3);
        QCOMPARE(form->SG1->currentIndex(), textCell(*form, 3));
        QCOMPARE(bar->status()->text(), QStringLiteral("Problem 2 of 2"));
        QTest::keyClick(form->SG1, Qt::Key_F3);  // wraps round
        QCOMPARE(form->SG1->currentIndex(), textCell(*form, 0));
        QCOMPARE(bar->status()->text(), QStringLiteral("Problem 1 of 2"));

        // Mended, the mark goes and the step finds only the other.
        QVERIFY(model->setData(textCell(*form, 0), QStringLiteral("Gold: %d M\u00FCnzen")));
        QVERIFY(!problemMark(0));
        QTest::keyClick(form->SG1, Qt::Key_F3);
        QCOMPARE(form->SG1->currentIndex(), textCell(*form, 3));
        QCOMPARE(bar->status()->text(), QStringLiteral("Problem 1 of 1"));

        // The edited texts, stepped backwards; none left says so.
        bar->setScope(zarn::FindBar::EditedTexts);
        // Mended row 0 still differs from its original, so all four rows count as edited; a step
        // back from row 3 gives row 2, the third.
        QTest::keyClick(form->SG1, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(form->SG1->currentIndex(), textCell(*form, 2));
        QCOMPARE(bar->status()->text(), QStringLiteral("Edited text 3 of 4"));
        while (model->edits().canUndo()) model->undoEdit();
        QTest::keyClick(form->SG1, Qt::Key_F3);
        QCOMPARE(bar->status()->text(), QStringLiteral("No edited texts"));
    }

    void searchOptionsAndAnUndoClearsTheReport() {
        auto form = openWindowWith(m_folders, {"Gold coins", "goldsmith", "Gold: 25", "Silver: 7"});
        zarn::FindBar* bar = form->findBar();
        QVERIFY(focusedEditor(*form));
        // The search goes on from the caret, so it is put at the start for the first Return to
        // find "Gold" in row 0 itself. The second then passes "goldsmith", which is not a whole
        // word, and stops at row 2.
        form->SG1->editor()->setCursorPosition(0);
        QTest::keyClick(form->SG1->editor(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(bar->findField()->hasFocus(), kWait);

        bar->findField()->setText(QStringLiteral("gold"));
        bar->wholeWords()->setChecked(true);
        QTest::keyClick(bar->findField(), Qt::Key_Return);
        QTest::keyClick(bar->findField(), Qt::Key_Return);
        QCOMPARE(form->SG1->currentIndex(), textCell(*form, 2));  // not "goldsmith"
        QCOMPARE(bar->status()->text(), QStringLiteral("Match 2 of 2"));

        bar->wholeWords()->setChecked(false);
        bar->regularExpression()->setChecked(true);
        bar->findField()->setText(QStringLiteral("(\\w+): (\\d+"));
        QTest::keyClick(bar->findField(), Qt::Key_Return);
        QVERIFY2(bar->status()->text().startsWith(QStringLiteral("Not a regular expression")),
                 qPrintable(bar->status()->text()));
        // In "Gold: 25" group 1 is Gold and group 2 is 25, so "\2 \1" gives "25 Gold". The first
        // two texts have no colon and stay.
        bar->findField()->setText(QStringLiteral("(\\w+): (\\d+)"));
        bar->replaceField()->setText(QStringLiteral("\\2 \\1"));
        bar->findChild<QPushButton*>(QStringLiteral("replaceAll"))->click();
        QCOMPARE(textsOf(*form), QStringList({"Gold coins", "goldsmith", "25 Gold", "7 Silver"}));
        QCOMPARE(bar->status()->text(), QStringLiteral("Replaced 2 in 2 texts"));
        // Away from the find field, which as a line edit has an undo of its own, so that Ctrl+Z
        // reaches the window's.
        form->btnAbout->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(form->btnAbout->hasFocus(), kWait);
        QTest::keyClick(form->btnAbout, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(textsOf(*form), QStringList({"Gold coins", "goldsmith", "Gold: 25", "Silver: 7"}));
        QCOMPARE(bar->status()->text(), QString());

        // The originals are found, never replaced; the current texts stay as they are.
        QVERIFY(form->itemModel()->setData(textCell(*form, 3), QStringLiteral("Silber: 7")));
        bar->regularExpression()->setChecked(false);
        bar->setScope(zarn::FindBar::OriginalTexts);
        QVERIFY(!bar->findChild<QPushButton*>(QStringLiteral("replaceAll"))->isEnabled());
        // Row 3 now reads "Silber: 7" over the original "Silver: 7", so silver is found among the
        // originals and, after the change to AllTexts, nowhere.
        bar->findField()->setText(QStringLiteral("silver"));
        form->SG1->setCurrentIndex(textCell(*form, 0));
        bar->findNext();
        QCOMPARE(form->SG1->currentIndex(), textCell(*form, 3));
        QCOMPARE(bar->status()->text(), QStringLiteral("Match 1 of 1"));
        bar->setScope(zarn::FindBar::AllTexts);
        bar->findNext();
        QCOMPARE(bar->status()->text(), QStringLiteral("No matches"));
    }

    void theWorkFileIsWrittenAndLoadedAgain() {
        auto form = openWindowWith(m_folders, {"Sword", "Shield", "OK", "Gold: %d"});
        zarn::ItemTableModel* model = form->itemModel();
        QVERIFY(model->setData(textCell(*form, 0), QStringLiteral("Schwert")));

        // Saved first: the zero byte the Save appends is no part of the translation.
        BoxSeen ready;
        CLICK_AND_ANSWER(form->btnSaveRes, DialogScript::readBox(&ready));
        QVERIFY(!form->btnSaveRes->isEnabled());
        const QString poPath = m_folders.source(QStringLiteral("menutext.po"));
        const BoxSeen written = writeTranslation(*form, poPath);
        QCOMPARE(written.text, QStringLiteral("Translation written: ") + poPath);
        const QByteArray po = readFile(poPath);
        // The msgid is the text as opened, even after the Save, although a Save otherwise makes
        // the saved texts the new originals for the edit marks. The msgctxt is the item's index.
        QVERIFY2(po.contains("msgctxt \"0\"\nmsgid \"Sword\"\nmsgstr \"Schwert\"\n"),
                 po.constData());
        QVERIFY2(po.contains("msgctxt \"1\"\nmsgid \"Shield\"\nmsgstr \"\"\n"), po.constData());
        QVERIFY(po.contains("X-Zarn-Codepage: windows-1252"));
        QVERIFY(!form->btnSaveRes->isEnabled());  // the Save button is not the work file's

        // The next day: the container opened again, the work file (translated further in a PO
        // editor) loaded into it.
        QByteArray further = po;
        further.replace("msgid \"Shield\"\nmsgstr \"\"", "msgid \"Shield\"\nmsgstr \"Schild\"");
        further.replace("msgid \"OK\"\nmsgstr \"\"", "msgid \"OK\"\nmsgstr \"OK\"");
        QVERIFY(writeFile(poPath, further));
        auto next = openWindowWith(m_folders, {"Sword", "Shield", "OK", "Gold: %d"});
        const BoxSeen loaded = loadTranslation(*next, poPath);
        // Three entries have a translation: Schwert, Schild and OK. The last equals the text it
        // belongs to, so two texts change. The fourth entry has an empty msgstr and is not
        // counted.
        QCOMPARE(loaded.text, QStringLiteral("Translation loaded from %1: 2 of its 3 translated "
                                             "entries changed a text")
                                  .arg(poPath));
        QCOMPARE(textsOf(*next), QStringList({"Schwert", "Schild", "OK", "Gold: %d"}));
        QCOMPARE(editCount(*next), QStringLiteral("Edited texts: 2"));
        QVERIFY(next->btnSaveRes->isEnabled());
        // One undo step takes the whole load back, and one redo brings it.
        next->itemModel()->undoEdit();
        QCOMPARE(textsOf(*next), QStringList({"Sword", "Shield", "OK", "Gold: %d"}));
        next->itemModel()->redoEdit();
        QCOMPARE(textsOf(*next), QStringList({"Schwert", "Schild", "OK", "Gold: %d"}));

        // Written back as CSV: the translation "OK" as it stands is kept.
        const QString csvPath = m_folders.source(QStringLiteral("menutext.csv"));
        writeTranslation(*next, csvPath);
        const QByteArray csv = readFile(csvPath);
        QVERIFY2(csv.contains(",Sword,Schwert\r\n"), csv.constData());
        // The table cannot tell OK translated as OK from OK left alone, so the loaded translation
        // has to be remembered besides the texts, and through the undo and redo above.
        QVERIFY2(csv.contains(",OK,OK\r\n"), csv.constData());
        QVERIFY2(csv.contains(",\"Gold: %d\",\r\n") || csv.contains(",Gold: %d,\r\n"),
                 csv.constData());
    }

    void aRefusedFileChangesNothingAndAFilesCodePageIsTaken() {
        auto form = openWindowWith(m_folders, {"Sword", "Shield"});
        const QString bad = m_folders.source(QStringLiteral("bad.csv"));
        // The entry for index 0 is good. The next names index 7, where only 0 and 1 exist, and the
        // last holds the UTF-8 bytes of U+03A9, which windows-1252 has no place for. Both faults
        // must be reported, each with its place in the file, and the good entry must not be
        // applied either.
        QVERIFY(writeFile(bad, "index,translation\r\n0,Schwert\r\n7,Helm\r\n1,\xCE\xA9\r\n"));
        const BoxSeen refused = loadTranslation(*form, bad);
        QCOMPARE(refused.icon, QMessageBox::Critical);
        QVERIFY2(refused.text.contains(bad + QStringLiteral(":3:")), qPrintable(refused.text));
        QVERIFY2(refused.text.contains(bad + QStringLiteral(":4:")), qPrintable(refused.text));
        QVERIFY2(refused.text.contains(QStringLiteral("U+03A9")), qPrintable(refused.text));
        QVERIFY2(refused.text.endsWith(QStringLiteral("nothing changed.")),
                 qPrintable(refused.text));
        QCOMPARE(textsOf(*form), QStringList({"Sword", "Shield"}));
        QVERIFY(!form->itemModel()->edits().canUndo());

        // A file that names its code page switches the window to it.
        const QString cyrillic = m_folders.source(QStringLiteral("cyrillic.csv"));
        QVERIFY(writeFile(cyrillic,
                          "index,source (windows-1251),translation\r\n"
                          "1,Shield,\xD0\xA9\xD0\xB8\xD1\x82\r\n"));
        loadTranslation(*form, cyrillic);
        QCOMPARE(form->btnCodePage->text(), QStringLiteral("windows-1251"));
        // The file is UTF-8, two bytes for each letter; the stored text is windows-1251, one byte
        // each: D9, E8 and F2. The same letters come back from the cell.
        QCOMPARE(form->itemTable().rows[1].text, std::string("\xD9\xE8\xF2"));
        QCOMPARE(cell(*form, 1, zarn::ItemTableModel::TextColumn),
                 QStringLiteral("\u0429\u0438\u0442"));
    }
};

QTEST_MAIN(WindowDeskTest)
#include "window_desk_test.moc"
