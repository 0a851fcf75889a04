// The real window, driven through its buttons, its open dialog and its message boxes.
#include <QDirIterator>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "DialogScript.h"
#include "FaultyFileSystem.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "LogMemo.h"
#include "Messages.h"
#include "TestFiles.h"
#include "UResText.h"
#include "WindowFixture.h"

namespace {

// Collects the Index, Offset, Position and Size cells as text. Column 4, the item's text, is left
// out because the tests check it separately.
QStringList numberCells(TForm1& form, int row) {
    QStringList cells;
    for (int column = 0; column < 4; ++column) cells << cell(form, row, column);
    return cells;
}

// Goes through all five columns, so the unlabelled text column shows up as an empty fifth entry in
// every expected list.
QStringList headerLabels(TForm1& form) {
    QStringList labels;
    for (int column = 0; column < 5; ++column)
        labels << form.itemModel()->headerData(column, Qt::Horizontal).toString();
    return labels;
}

// How many descriptors of this process name `path`.
int openHandlesOn(const QString& path) {
    // The descriptor links hold resolved paths, so `path` is resolved the same way before
    // comparing. The file has to exist at the time of the call: canonicalFilePath() gives an empty
    // string for a missing one.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    // Entries here are symbolic links to whatever is open. The System flag also lists the ones
    // that lead to pipes, sockets or devices; these simply fail the comparison below.
    QDirIterator fds(QStringLiteral("/proc/self/fd"), QDir::Files | QDir::System);
    while (fds.hasNext()) {
        if (QFileInfo(fds.next()).symLinkTarget() == target) ++count;
    }
    return count;
}

}  // namespace

// Each test slot builds its own temporary Folders and its own window, so no test depends on what
// another left behind. Folders is declared before the form and therefore outlives it. Modal
// windows are handled through CLICK_AND_ANSWER, which is given one handler for each dialog or box
// a click brings up, in the order they appear. Results are then read from the window, the item
// table behind it and the files on disk.
class WindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot once before the others, so the application-wide setup is in place
    // before the first window is built.
    void initTestCase() { zarn::setUpApplication(); }

    void startState() {
        Folders folders;
        auto form = makeForm(folders);
        // The caption ends in the version read from the program file that makeForm passes by
        // default. captionWithoutVersionNote covers files that yield no version.
        QCOMPARE(form->windowTitle(), QStringLiteral("Orsk Zarn Res Text Edit v.") +
                                          QStringLiteral(ZARN_PROJECT_VERSION));
        QCOMPARE(form->size(), QSize(792, 486));
        QCOMPARE(form->pos(), QPoint(190, 108));
        QCOMPARE(form->btnOpenRes->geometry(), QRect(2, 2, 75, 25));
        QCOMPARE(form->PageControl1->geometry(), QRect(0, 30, 791, 455));
        QCOMPARE(form->btnSaveRes->geometry(), QRect(108, 2, 75, 25));
        QCOMPARE(form->btnAbout->geometry(), QRect(714, 2, 75, 25));
        QCOMPARE(form->btnOpenRes->text(), QStringLiteral("Open RES"));
        QCOMPARE(form->btnSaveRes->text(), QStringLiteral("Save RES"));
        QCOMPARE(form->btnAbout->text(), QStringLiteral("About"));
        QVERIFY(!form->btnSaveRes->isEnabled());

        // Controls are found by their names.
        for (const char* name : {"btnOpenRes", "PageControl1", "TabSheet1", "TabSheet2", "Memo1",
                                 "SG1", "btnSaveRes", "btnAbout", "OD1"})
            QVERIFY2(form->findChild<QObject*>(QString::fromLatin1(name)), name);

        // The log page is there but its tab is hidden; the table's page is shown.
        QCOMPARE(form->PageControl1->tabText(0), QStringLiteral("Read It"));
        // The tab is hidden, not removed: index 0 still belongs to the log page, so the table's
        // page stays at index 1.
        QVERIFY(!form->PageControl1->isTabVisible(0));
        QCOMPARE(form->PageControl1->tabText(1), QStringLiteral("List It"));
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet2);
        QVERIFY(form->Memo1->isReadOnly());
        QVERIFY(form->Memo1->text().isEmpty());

        // The table: a blank header row and one empty row; five columns of the design widths.
        QCOMPARE(headerLabels(*form), QStringList(5, QString()));
        // Before a file is opened the model reports one blank row. This differs from an opened
        // empty container, which has no rows at all (see emptyContainerAfterALongerOne).
        QCOMPARE(form->itemModel()->rowCount(), 1);
        QCOMPARE(numberCells(*form, 0), QStringList(4, QString()));
        const QList<int> widths = {48, 48, 48, 48, 560};
        for (int column = 0; column < 5; ++column)
            QCOMPARE(form->SG1->columnWidth(column), widths[column]);
        // Row height and the four number columns are fixed; of the two header sections checked
        // here, the text column's is the one the user can drag.
        QCOMPARE(form->SG1->rowHeight(0), 16);
        QCOMPARE(form->SG1->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(form->SG1->horizontalHeader()->sectionResizeMode(3), QHeaderView::Fixed);
        QCOMPARE(form->SG1->horizontalHeader()->sectionResizeMode(4), QHeaderView::Interactive);
        QCOMPARE(form->SG1->selectionMode(), QAbstractItemView::ContiguousSelection);
        // Column 3 stands for the read-only number cells and column 4 for the editable text. The
        // flags hold even for the blank row shown at startup.
        QVERIFY(!(form->itemModel()->flags(form->itemModel()->index(0, 3)) & Qt::ItemIsEditable));
        QVERIFY(form->itemModel()->flags(form->itemModel()->index(0, 4)) & Qt::ItemIsEditable);

        // Tab order: Open, the page control (and the table in it), Save, About.
        QList<QWidget*> order;
        // This list is both the filter for the walk below and the expected order. Inner widgets
        // met on the way, such as the grid's viewport, are passed over.
        const QList<QWidget*> controls = {form->btnOpenRes, form->PageControl1, form->SG1,
                                          form->btnSaveRes, form->btnAbout};
        QWidget* w = form->btnOpenRes;
        // The focus chain is a ring, so the walk ends on returning to its first widget. The test
        // has to come at the end of the loop, since the walk starts on the very widget that stops
        // it.
        do {
            if (controls.contains(w) && !order.contains(w)) order << w;
            w = w->nextInFocusChain();
        } while (w != form->btnOpenRes);
        QCOMPARE(order, controls);

        // The open dialog as the user gets it.
        QCOMPARE(form->OD1->windowTitle(), QStringLiteral("Locate res file to edit"));
        QCOMPARE(form->OD1->nameFilters(),
                 QStringList({"All RES Files (*.res)", "Image RES Files (*pic.res)",
                              "Text RES Files (*text.res)"}));
        // dialogOffersLastNameAndFilter relies on this suffix when it confirms a name typed
        // without an extension.
        QCOMPARE(form->OD1->defaultSuffix(), QStringLiteral("res"));
        // AnyFile lets the dialog accept a name that does not exist. The missingFile case in
        // failures() needs that to get past the dialog and reach the window's own error box.
        QCOMPARE(form->OD1->fileMode(), QFileDialog::AnyFile);
        // Qt's own dialog is made of ordinary widgets, which the scripted answers can find and
        // fill in. A native one would be out of their reach.
        QVERIFY(form->OD1->testOption(QFileDialog::DontUseNativeDialog));
    }

    void anchorsFollowResize() {
        Folders folders;
        auto form = makeForm(folders);
        const QSize pageBefore = form->TabSheet2->size();
        // The grid starts 2 pixels in from the left and top, reaches the page's right edge (2 +
        // width - 2) and stops 2 pixels short of the bottom (2 + height - 4).
        QCOMPARE(form->SG1->geometry(),
                 QRect(2, 2, pageBefore.width() - 2, pageBefore.height() - 4));

        // The window grows from 792 x 486 to 1000 x 700, that is by 208 and 214. The page control
        // grows by the same amounts: 791 + 208 = 999 and 455 + 214 = 669.
        form->resize(1000, 700);
        // Waits for the geometry instead of checking it at once, because the resize may reach the
        // child controls only after events have been processed. The checks after it rely on that
        // wait.
        QTRY_COMPARE_WITH_TIMEOUT(form->PageControl1->geometry(), QRect(0, 30, 999, 669), kWait);
        QCOMPARE(form->btnOpenRes->geometry(), QRect(2, 2, 75, 25));
        QCOMPARE(form->btnSaveRes->geometry(), QRect(108, 2, 75, 25));
        // About keeps its distance of 3 pixels from the right edge: 714 + 75 = 789 in a window 792
        // wide, and 922 + 75 = 997 in one 1000 wide. Open and Save stay where they were.
        QCOMPARE(form->btnAbout->geometry(), QRect(1000 - 3 - 75, 2, 75, 25));
        const QSize page = form->TabSheet2->size();
        QCOMPARE(page, pageBefore + QSize(208, 214));
        QCOMPARE(form->SG1->geometry(), QRect(2, 2, page.width() - 2, page.height() - 4));
        const QSize logPage = form->TabSheet1->size();
        // The log follows the page's height but keeps its width of 209, unlike the grid, which
        // stretches both ways.
        QCOMPARE(form->Memo1->geometry(), QRect(2, 2, 209, logPage.height() - 4));
    }

    void fixedColumnsStayWhenTextScrolls() {
        Folders folders;
        auto form = makeForm(folders);
        // The four number columns are drawn by a second table view lying over the grid, found here
        // by its object name. Its geometry and scroll position are what keep those columns in
        // place.
        auto* fixed = form->SG1->findChild<QTableView*>(QStringLiteral("SG1FixedColumns"));
        QVERIFY(fixed);
        QVERIFY(fixed->isVisible());
        const QRect before = fixed->geometry();
        QCOMPARE(before.width(), 4 * 48);

        // The user drags the text column's right-hand divider in the header row.
        QHeaderView* header = form->SG1->horizontalHeader();
        // The last pixel inside the section, which is within the strip where the header takes a
        // press as the start of a resize.
        const int divider = header->sectionViewportPosition(4) + header->sectionSize(4) - 1;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(divider, 8));
        // The event is built by hand so that it reports the left button as held during the move.
        // QHeaderView drops out of its resize state when a move arrives with no button down.
        QMouseEvent drag(QEvent::MouseMove, QPointF(divider + 100, 8),
                         header->viewport()->mapToGlobal(QPointF(divider + 100, 8)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &drag);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(divider + 100, 8));
        // The text column started at 560 and the divider moved 100 pixels to the right.
        QCOMPARE(form->SG1->columnWidth(4), 660);

        // The scroll bar appears once the view has laid itself out again, and takes its height
        // from the rows: the fixed columns end where it begins.
        form->SG1->setColumnWidth(4, 3000);
        QScrollBar* sideways = form->SG1->horizontalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(sideways->isVisible() && sideways->maximum() > 0, kWait);
        // The overlay covers the header row as well as the rows, so its expected height is the
        // grid's viewport plus its header. With the scroll bar shown the viewport is shorter,
        // which is why the result must be less than before.
        const QRect above(before.topLeft(), QSize(before.width(), form->SG1->viewport()->height() +
                                                                      header->height()));
        QVERIFY(above.height() < before.height());
        QCOMPARE(fixed->geometry(), above);

        // Scrolling the grid as far right as it goes must neither move the overlay nor scroll it
        // sideways; otherwise the numbers would slide away with the text.
        sideways->setValue(sideways->maximum());
        QCOMPARE(fixed->geometry(), above);
        QCOMPARE(fixed->horizontalScrollBar()->value(), 0);
        for (int column = 0; column < 4; ++column) QVERIFY(!fixed->isColumnHidden(column));
        // The overlay hides the text column, so the text is drawn and edited in the main grid
        // alone.
        QVERIFY(fixed->isColumnHidden(4));
        QCOMPARE(form->SG1->columnWidth(3), 48);
    }

    void wholeSession() {
        Folders folders;
        const QList<QByteArray> texts = {"Hello", "World", "Open the gate", "Gold", "Sword", "End"};
        // The expected numbers follow from these texts. Each takes its length plus one zero byte,
        // so the items start at offsets 0, 6, 12, 26, 31 and 37 and end at 41. Six items give
        // seven table entries, the last marking the end, and the first item sits at 34.
        const QString source = folders.source(QStringLiteral("gametext.res"));
        QVERIFY(writeFile(source, textContainerOf(texts)));
        auto form = makeForm(folders);

        BoxSeen done;
        CLICK_AND_ANSWER(form->btnOpenRes, DialogScript::chooseFile(source),
                         DialogScript::readBox(&done));
        QCOMPARE(done.text, QStringLiteral("Done"));
        QCOMPARE(done.title, kTitle);
        QCOMPARE(done.icon, QMessageBox::NoIcon);
        QCOMPARE(done.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(form->btnSaveRes->isEnabled());

        // Listed: header labels, one row per item, the log, the exported texts.
        QCOMPARE(headerLabels(*form), QStringList({"Index", "Offset", "Position", "Size", ""}));
        QCOMPARE(form->itemModel()->rowCount(), 6);
        // The first row shows its position, 34, in the Offset column too. Later rows show the
        // offset from the first item: "Sword" has offset 31 and position 34 + 31 = 65.
        QCOMPARE(numberCells(*form, 0), QStringList({"0", "34", "34", "6"}));
        QCOMPARE(numberCells(*form, 4), QStringList({"4", "31", "65", "6"}));
        QCOMPARE(cell(*form, 2, 4), QStringLiteral("Open the gate"));
        // The log counts seven items for six texts because it counts the closing table entry. Its
        // last line, position 75, is therefore the end of the file and has no row in the table.
        QCOMPARE(form->Memo1->text(),
                 QStringLiteral("TypeCode: 1\nTotal Items: 7\nFirst Item Pos: 34\n"
                                "Next Item: Offset: 6 Pos: 40\nNext Item: Offset: 12 Pos: 46\n"
                                "Next Item: Offset: 26 Pos: 60\nNext Item: Offset: 31 Pos: 65\n"
                                "Next Item: Offset: 37 Pos: 71\nNext Item: Offset: 41 Pos: 75"));
        // The length 6 takes in the literal's terminating zero: the exported file keeps the zero
        // byte that ends the text in the container.
        QCOMPARE(readFile(folders.exportFolder + QStringLiteral("/0004.txt")),
                 QByteArray("Sword", 6));

        // Row 5 through the in-place editor: every keystroke is in the row at once.
        form->SG1->setCurrentIndex(form->itemModel()->index(4, 4));
        // Making a text cell current is enough to open its editor; no double click or key is
        // needed.
        QLineEdit* editor = form->SG1->editor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("Sword"));
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        // The row is read straight from the item table, not through the model, to show that the
        // edit has reached the data that Save writes. Edited text is held without a zero byte
        // until Save adds one.
        QCOMPARE(QByteArray::fromStdString(form->itemTable().rows[4].text), QByteArray());
        QTest::keyClicks(editor, QStringLiteral("Shield"));
        QCOMPARE(QByteArray::fromStdString(form->itemTable().rows[4].text), QByteArray("Shield"));
        QTest::keyClick(editor, Qt::Key_Escape);  // undoes nothing
        QCOMPARE(editor->text(), QStringLiteral("Shield"));
        QCOMPARE(QByteArray::fromStdString(form->itemTable().rows[4].text), QByteArray("Shield"));

        // Save with the editor still open saves the text as typed.
        QCOMPARE(form->SG1->editor(), editor);
        BoxSeen ready;
        CLICK_AND_ANSWER(form->btnSaveRes, DialogScript::readBox(&ready));
        const QString output = folders.exportFolder + QStringLiteral("/gametext.res");
        QCOMPARE(ready.text, QStringLiteral("Output File Ready: ") + output);
        QCOMPARE(ready.title, kTitle);
        QCOMPARE(ready.icon, QMessageBox::NoIcon);
        // A successful Save turns its own button off, whereas the failed ones in failures() leave
        // it on.
        QVERIFY(!form->btnSaveRes->isEnabled());

        QList<QByteArray> saved = texts;
        saved[4] = "Shield";
        // The output is a fresh container for the edited texts followed by one extra zero byte.
        // The empty container in the next test gets that trailing byte as well.
        QCOMPARE(readFile(output), textContainerOf(saved) + '\0');
        QCOMPARE(readFile(source), textContainerOf(texts));  // the chosen file is never written

        // The new layout in the table; each text got exactly one zero byte, the edited one too,
        // and its editor shows the stored text without storing anything back.
        QCOMPARE(numberCells(*form, 4), QStringList({"4", "31", "65", "7"}));
        QCOMPARE(numberCells(*form, 5), QStringList({"5", "38", "72", "4"}));
        QCOMPARE(QByteArray::fromStdString(form->itemTable().rows[4].text),
                 QByteArray("Shield", 7));
        QCOMPARE(form->SG1->editor()->text(), cell(*form, 4, 4));
        QVERIFY(form->SG1->editor()->text().startsWith(QStringLiteral("Shield")));
        // Six typed letters plus one character for the zero byte that Save added to the stored
        // text. That is why the line above compares only the beginning.
        QCOMPARE(form->SG1->editor()->text().size(), 7);
    }

    void emptyContainerAfterALongerOne() {
        Folders folders;
        const QString three = folders.source(QStringLiteral("threetext.res"));
        const QString empty = folders.source(QStringLiteral("emptytext.res"));
        // The longer container comes first so that rows left over from it would be noticed once
        // the empty one is listed.
        QVERIFY(writeFile(three, textContainerOf({"a", "b", "c"})));
        QVERIFY(writeFile(empty, containerOf({})));
        auto form = makeForm(folders);
        BoxSeen box;
        CLICK_AND_ANSWER(form->btnOpenRes, DialogScript::chooseFile(three),
                         DialogScript::readBox(&box));
        QCOMPARE(form->itemModel()->rowCount(), 3);

        // No item rows left, the header row still labelled; no editor to show.
        CLICK_AND_ANSWER(form->btnOpenRes, DialogScript::chooseFile(empty),
                         DialogScript::readBox(&box));
        QCOMPARE(box.text, QStringLiteral("Done"));
        QCOMPARE(form->itemModel()->rowCount(), 0);
        QCOMPARE(headerLabels(*form), QStringList({"Index", "Offset", "Position", "Size", ""}));
        // With no rows there is no current text cell, so editor() returns null. Code that uses the
        // editor has to allow for that.
        QVERIFY(!form->SG1->editor());
        // A container without items still counts as opened, so it can be saved, and it comes out
        // as the same empty container plus the trailing zero byte.
        QVERIFY(form->btnSaveRes->isEnabled());

        CLICK_AND_ANSWER(form->btnSaveRes, DialogScript::readBox(&box));
        QVERIFY(box.text.startsWith(QStringLiteral("Output File Ready: ")));
        QCOMPARE(readFile(folders.exportFolder + QStringLiteral("/emptytext.res")),
                 containerOf({}) + '\0');
    }

    void editorKeys() {
        Folders folders;
        const QString source = folders.source(QStringLiteral("menutext.res"));
        QVERIFY(writeFile(source, textContainerOf({"One", "Two", "Three"})));
        auto form = makeForm(folders);
        BoxSeen done;
        CLICK_AND_ANSWER(form->btnOpenRes, DialogScript::chooseFile(source),
                         DialogScript::readBox(&done));
        // Keyboard focus is given only to widgets in the active window, so the focus checks below
        // would time out without this wait.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));

        // Focus given to the grid is passed on to the open editor, possibly a little later, hence
        // the wait.
        form->SG1->setFocus();
        QLineEdit* editor = form->SG1->editor();
        QVERIFY(editor);
        QTRY_VERIFY_WITH_TIMEOUT(editor->hasFocus(), kWait);

        // Enter only selects or deselects the whole text.
        editor->deselect();
        QTest::keyClick(editor, Qt::Key_Return);
        // The first Enter selects everything because nothing was selected, and the second clears
        // the selection. Neither changes the text nor moves to another row.
        QCOMPARE(editor->selectedText(), QStringLiteral("One"));
        QTest::keyClick(editor, Qt::Key_Enter);
        QVERIFY(!editor->hasSelectedText());
        QCOMPARE(editor->text(), QStringLiteral("One"));
        QCOMPARE(form->SG1->currentIndex(), form->itemModel()->index(0, 4));

        // The arrow keys take the editor to the next row; it stays on the text column.
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(form->SG1->currentIndex(), form->itemModel()->index(1, 4));
        // The editor is asked for again after the move, since the new row's editor need not be the
        // same widget as the one held in `editor`.
        QLineEdit* next = form->SG1->editor();
        QVERIFY(next);
        QCOMPARE(next->text(), QStringLiteral("Two"));
        QTRY_VERIFY_WITH_TIMEOUT(next->hasFocus(), kWait);
        // The column to the left holds numbers and has no editor, so Left must not take the
        // current cell there.
        QTest::keyClick(next, Qt::Key_Left);
        QCOMPARE(form->SG1->currentIndex().column(), 4);

        // A character the code page cannot hold is refused.
        QKeyEvent omega(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x03A9)));
        QApplication::sendEvent(next, &omega);
        QCOMPARE(next->text(), QStringLiteral("Two"));
        QCOMPARE(QByteArray::fromStdString(form->itemTable().rows[1].text), QByteArray("Two"));

        // Shift and an arrow select a range of text cells; the editor follows the current cell.
        QTest::keyClick(next, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(form->SG1->currentIndex(), form->itemModel()->index(2, 4));
        // Two cells, rows 1 and 2 of the text column: the range does not spread into the number
        // columns.
        QCOMPARE(form->SG1->selectionModel()->selectedIndexes().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(form->SG1->editor() && form->SG1->editor()->hasFocus(), kWait);

        // A click on a text cell moves the editor there.
        const QRect first = form->SG1->visualRect(form->itemModel()->index(0, 4));
        QTest::mouseClick(form->SG1->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(form->SG1->currentIndex(), form->itemModel()->index(0, 4));
        QCOMPARE(form->SG1->editor()->text(), QStringLiteral("One"));
        QTRY_VERIFY_WITH_TIMEOUT(form->SG1->editor()->hasFocus(), kWait);

        // Tab leaves the table for the next control.
        QTest::keyClick(form->SG1->editor(), Qt::Key_Tab);
        // Save follows the table in the tab order checked in startState, and it is enabled here
        // because a container is open.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), form->btnSaveRes, kWait);
    }

    void failures_data() {
        // The kind picks the branch in failures(), so a new row needs a branch with exactly the
        // same string; without one, no failing command would be run.
        QTest::addColumn<QString>("kind");
        QTest::newRow("export folder missing") << "noExportFolder";
        QTest::newRow("chosen file missing") << "missingFile";
        QTest::newRow("file shorter than its header") << "shortFile";
        QTest::newRow("item past the end") << "itemPastEnd";
        QTest::newRow("output cannot be created") << "outputBlocked";
        QTest::newRow("source gone before Save") << "sourceGone";
        QTest::newRow("source rewritten before Save") << "sourceRewritten";
        QTest::newRow("open dialog cancelled") << "cancelled";
        QTest::newRow("container too large for memory") << "outOfMemory";
        QTest::newRow("disk full during Save, then a retry") << "diskFull";
    }

    // Each case starts from a listed container (Save enabled) and runs one failing command.
    void failures() {
        // The cases share one pattern. A failed Open turns Save off, even where the old rows are
        // still shown; cancelling the dialog leaves it on; a failed Save leaves it on so that the
        // user can try again. The checks after the last branch apply to every kind.
        QFETCH(QString, kind);
        Folders folders;
        const QString first = folders.source(QStringLiteral("firsttext.res"));
        QVERIFY(writeFile(first, textContainerOf({"Alpha", "Beta"})));
        // The window works through this object, and the later calls on it change what the window's
        // commands run into. It is declared before the form so that it is still there while the
        // form is destroyed.
        zarn::test::FaultyFileSystem fileSystem;  // passes everything through until told
        auto form = makeForm(folders, QStringLiteral(ZARN_PROGRAM_EXE), fileSystem);
        BoxSeen done;
        CLICK_AND_ANSWER(form->btnOpenRes, DialogScript::chooseFile(first),
                         DialogScript::readBox(&done));
        QVERIFY(form->btnSaveRes->isEnabled());
        // Kept to tell failures that happen before anything is listed, which leave the old log,
        // from those that happen after the log has been replaced.
        const QString firstLog = form->Memo1->text();

        BoxSeen box;
        const QString second = folders.source(QStringLiteral("secondtext.res"));
        // Opens the second container, which each case writes beforehand in the state it needs. The
        // final box lands in `box`, where the common checks at the end look for it.
        const auto openSecond = [&] {
            CLICK_AND_ANSWER(form->btnOpenRes, DialogScript::chooseFile(second),
                             DialogScript::readBox(&box));
        };
        const auto save = [&] { CLICK_AND_ANSWER(form->btnSaveRes, DialogScript::readBox(&box)); };

        if (kind == "noExportFolder") {
            QVERIFY(writeFile(second, textContainerOf({"One", "Two", "Three"})));
            QVERIFY(QDir(folders.exportFolder).removeRecursively());
            openSecond();
            QCOMPARE(box.text, "Cannot create file \"" + folders.exportFolder +
                                   "/0000.txt\". No such file or directory.");
            QCOMPARE(form->itemModel()->rowCount(), 3);  // listed, but no text filled
            // Listing comes before exporting, so the numbers are complete: the first item is at
            // 22, "One" and "Two" take 4 bytes each, and "Three" starts at 22 + 8 = 30 with 6
            // bytes. Texts are filled in later, and the very first export has already failed.
            QCOMPARE(numberCells(*form, 2), QStringList({"2", "8", "30", "6"}));
            QCOMPARE(cell(*form, 0, 4), QString());
            QVERIFY(form->Memo1->text().startsWith("TypeCode: 1\nTotal Items: 4\n"));
            QVERIFY(!form->btnSaveRes->isEnabled());
        } else if (kind == "missingFile") {
            // Neither the file nor its folder has to exist for the dialog to take it.
            const QString nowhere = folders.root.filePath(QStringLiteral("nowhere/secondtext.res"));
            CLICK_AND_ANSWER(form->btnOpenRes, DialogScript::chooseFile(nowhere),
                             DialogScript::readBox(&box));
            QCOMPARE(box.text, "Cannot open file \"" + nowhere + "\". No such file or directory.");
            // The file could not be opened at all, so the previous rows and log are untouched.
            // Save is off all the same, although those rows are still visible.
            QCOMPARE(cell(*form, 1, 4), QStringLiteral("Beta"));
            QCOMPARE(form->Memo1->text(), firstLog);
            QVERIFY(!form->btnSaveRes->isEnabled());
        } else if (kind == "shortFile") {
            QVERIFY(writeFile(second, QByteArray("\x01", 1)));
            openSecond();
            QCOMPARE(box.text, QStringLiteral("Stream read error."));
            QCOMPARE(form->Memo1->text(), firstLog);  // a 1-byte file leaves the log
            QCOMPARE(cell(*form, 1, 4), QStringLiteral("Beta"));
            QVERIFY(!form->btnSaveRes->isEnabled());
        } else if (kind == "itemPastEnd") {
            // The whole container is 36 bytes: the first item at 22, then 4 + 4 + 6 bytes of text.
            // Cut to 33, it still has its complete table, but the item at 30 needs bytes up to 36.
            QByteArray bytes = textContainerOf({"One", "Two", "Three"});
            bytes.chop(3);  // the last item runs past the end of the file
            QVERIFY(writeFile(second, bytes));
            openSecond();
            QCOMPARE(box.text, QStringLiteral("Stream read error."));
            QCOMPARE(form->itemModel()->rowCount(), 3);
            // Items are read one after another, so those before the damaged one keep their text
            // and the last row stays blank. The log is complete because it comes from the offset
            // table alone.
            QCOMPARE(cell(*form, 1, 4), QStringLiteral("Two"));
            QCOMPARE(cell(*form, 2, 4), QString());
            QVERIFY(form->Memo1->text().endsWith("Next Item: Offset: 14 Pos: 36"));
            QVERIFY(!form->btnSaveRes->isEnabled());
        } else if (kind == "outputBlocked") {
            // A folder with the output's name makes creating the file fail while the export folder
            // itself remains usable.
            QVERIFY(QDir().mkpath(folders.exportFolder + "/firsttext.res"));
            save();
            QCOMPARE(box.text, "Cannot create file \"" + folders.exportFolder +
                                   "/firsttext.res\". Is a directory.");
            QCOMPARE(numberCells(*form, 1), QStringList({"1", "6", "24", "5"}));  // unchanged
            QVERIFY(form->btnSaveRes->isEnabled());
        } else if (kind == "sourceGone") {
            // On Linux a file can be removed while it is still open, so Save has to notice that
            // the name is gone and cannot go by its open handle.
            QVERIFY(QFile::remove(first));
            save();
            QCOMPARE(box.text, QStringLiteral("Silly Person, you must open as RES file first"));
            QCOMPARE(box.icon, QMessageBox::NoIcon);
            QVERIFY(!QFile::exists(folders.exportFolder + "/firsttext.res"));
            QCOMPARE(numberCells(*form, 1), QStringList({"1", "6", "24", "5"}));
            QVERIFY(form->btnSaveRes->isEnabled());
        } else if (kind == "sourceRewritten") {
            // Another program wrote a different container over the held one.
            const QString output = folders.exportFolder + "/firsttext.res";
            // An output from an earlier Save is put in place to show that the source is checked
            // before the output is touched.
            QVERIFY(writeFile(output, "earlier output"));
            // "Other" is as long as "Alpha" and the number of items is the same, so the two tables
            // differ just in the closing entry: 6 + 10 = 16 here against 6 + 5 = 11 for the listed
            // container. Comparing the header alone would miss it.
            QVERIFY(writeFile(first, textContainerOf({"Other", "container"})));
            save();
            QCOMPARE(box.text, "File \"" + first +
                                   "\" has changed since it was opened: its header or offset "
                                   "table is not the one listed. Open it again before saving.");
            QCOMPARE(readFile(output), QByteArray("earlier output"));
            QCOMPARE(numberCells(*form, 1), QStringList({"1", "6", "24", "5"}));
            QCOMPARE(cell(*form, 0, 4), QStringLiteral("Alpha"));
            QVERIFY(form->btnSaveRes->isEnabled());
        } else if (kind == "outOfMemory") {
            QVERIFY(writeFile(second, textContainerOf({"One"})));
            // The file on disk is tiny; just its reported size is huge, so making room for it
            // fails without the test using real memory. The old rows and log must survive this.
            fileSystem.reportSize(std::int64_t{1} << 62);
            openSecond();
            QCOMPARE(box.text, QStringLiteral("Out of memory."));
            QCOMPARE(cell(*form, 1, 4), QStringLiteral("Beta"));
            QCOMPARE(form->Memo1->text(), firstLog);
            QVERIFY(!form->btnSaveRes->isEnabled());
        } else if (kind == "diskFull") {
            // The shorter text changes the layout, so the table shows afterwards whether the
            // failed Save had already worked out the new one.
            QVERIFY(
                form->itemModel()->setData(form->itemModel()->index(0, 4), QStringLiteral("Al")));
            // An earlier Save's output stays whole when this one cannot be written in full.
            const QString output = folders.exportFolder + "/firsttext.res";
            QVERIFY(writeFile(output, "earlier output"));
            // Hidden entries are listed too, so that a partly written temporary file left behind
            // by the failed Save would show up in the comparison.
            const QStringList exportsBefore = QDir(folders.exportFolder)
                                                  .entryList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::NoDotAndDotDot);
            fileSystem.limitDiskSpace(12);  // the header fields and half an entry
            save();
            QCOMPARE(box.text, QStringLiteral("Stream write error."));
            QCOMPARE(readFile(output), QByteArray("earlier output"));
            QCOMPARE(QDir(folders.exportFolder)
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     exportsBefore);
            // The new layout is in the table already, and Save can be run again.
            QCOMPARE(numberCells(*form, 1), QStringList({"1", "3", "21", "5"}));
            QVERIFY(form->btnSaveRes->isEnabled());

            // A negative limit lifts the restriction again, so the same Save can now finish.
            fileSystem.limitDiskSpace(-1);
            // The retry is read into a separate box so that `box` keeps the error for the common
            // checks below.
            BoxSeen ready;
            CLICK_AND_ANSWER(form->btnSaveRes, DialogScript::readBox(&ready));
            QCOMPARE(ready.text, "Output File Ready: " + folders.exportFolder + "/firsttext.res");
            // The failed attempt had already been through the texts, so the retry must not add a
            // second zero byte to them.
            QCOMPARE(readFile(folders.exportFolder + "/firsttext.res"),
                     textContainerOf({"Al", "Beta"}) + '\0');  // one zero byte per text
            QVERIFY(!form->btnSaveRes->isEnabled());
        } else if (kind == "cancelled") {
            CLICK_AND_ANSWER(form->btnOpenRes, DialogScript::cancelFile(),
                             DialogScript::readBox(&box));
            // Cancelling is reported in a plain box and changes nothing: rows, log and Save stay
            // as they were.
            QCOMPARE(box.text, QStringLiteral("Failed to find a res file"));
            QCOMPARE(box.icon, QMessageBox::NoIcon);
            QCOMPARE(cell(*form, 1, 4), QStringLiteral("Beta"));
            QCOMPARE(form->Memo1->text(), firstLog);
            QVERIFY(form->btnSaveRes->isEnabled());
        }
        QCOMPARE(box.title, kTitle);
        // Error messages end in a full stop and use the critical icon, while the window's plain
        // notices have neither. For example, "Stream read error." is an error and "Failed to find
        // a res file" is a notice.
        const bool isError = box.text.endsWith(u'.');
        QCOMPARE(box.icon, isError ? QMessageBox::Critical : QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(headerLabels(*form), QStringList({"Index", "Offset", "Position", "Size", ""}));
    }

    void dialogOffersLastNameAndFilter() {
        Folders folders;
        const QString source = folders.source(QStringLiteral("againtext.res"));
        QVERIFY(writeFile(source, textContainerOf({"x"})));
        auto form = makeForm(folders);
        // The first dialog is cancelled just to read the filter it starts with, before any choice
        // could have changed it.
        QString filterAtFirst;
        BoxSeen box;
        CLICK_AND_ANSWER(form->btnOpenRes, DialogScript::cancelFile([&](QFileDialog* dialog) {
                             filterAtFirst = dialog->selectedNameFilter();
                         }),
                         DialogScript::readBox(&box));
        QCOMPARE(filterAtFirst, QStringLiteral("All RES Files (*.res)"));

        // Confirm with the text filter in use and a name without extension.
        CLICK_AND_ANSWER(
            form->btnOpenRes,
            [&](QWidget* modal, QStringList& problems) {
                // The handler is given whatever modal window is open, so an unexpected one is
                // reported through `problems` and not used as a file dialog.
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                if (!dialog) return problems.append("no file dialog");
                dialog->selectNameFilter(QStringLiteral("Text RES Files (*text.res)"));
                // chooseFile() returns a handler, which is called here directly so that it
                // confirms the same dialog after the filter has been changed. The name leaves out
                // ".res", although the file on disk has it.
                DialogScript::chooseFile(folders.source(QStringLiteral("againtext")))(modal,
                                                                                      problems);
            },
            DialogScript::readBox(&box));
        QCOMPARE(box.text, QStringLiteral("Done"));  // the default extension was added

        QString offeredName, offeredFilter;
        CLICK_AND_ANSWER(
            form->btnOpenRes, DialogScript::cancelFile([&](QFileDialog* dialog) {
                // "fileNameEdit" is the object name of the name field inside Qt's own file dialog,
                // so this lookup depends on the native dialog being turned off.
                offeredName = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
                offeredFilter = dialog->selectedNameFilter();
                // Comparing QFileInfo objects and not strings lets two spellings of one folder
                // count as equal. A wrong folder is written into offeredName, so it makes the
                // comparison after the dialog fail with a readable message.
                if (QFileInfo(dialog->directory().absolutePath()) != QFileInfo(folders.sources))
                    offeredName = "wrong folder: " + dialog->directory().absolutePath();
            }),
            DialogScript::readBox(&box));
        QCOMPARE(offeredName, QStringLiteral("againtext.res"));
        QCOMPARE(offeredFilter, QStringLiteral("Text RES Files (*text.res)"));
    }

    void aboutBox() {
        Folders folders;
        auto form = makeForm(folders);
        BoxSeen about;
        CLICK_AND_ANSWER(form->btnAbout, DialogScript::readBox(&about));
        QCOMPARE(about.title, QStringLiteral("Information"));
        QCOMPARE(about.icon, QMessageBox::Information);
        QCOMPARE(about.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // One line break means the text has exactly two lines; their wording is not checked.
        QCOMPARE(about.text.count(u'\n'), 1);
    }

    void captionWithoutVersionNote() {
        Folders folders;
        const QString plain = folders.root.filePath(QStringLiteral("plain.bin"));
        QVERIFY(writeFile(plain, QByteArray("not a program")));
        // Three kinds of file that give no version: one that is not a program, this test's own
        // executable, and one that does not exist. In each case the window must still open, with
        // nothing after "v.".
        for (const QString& file : {plain, QCoreApplication::applicationFilePath(),
                                    folders.root.filePath(QStringLiteral("missing"))}) {
            TForm1 form(folders.program, file);
            QCOMPARE(form.windowTitle(), QStringLiteral("Orsk Zarn Res Text Edit v."));
        }
    }

    void releasesContainerWhenClosed() {
        Folders folders;
        const QString source = folders.source(QStringLiteral("heldtext.res"));
        QVERIFY(writeFile(source, textContainerOf({"a", "b"})));
        auto form = makeForm(folders);
        BoxSeen done;
        CLICK_AND_ANSWER(form->btnOpenRes, DialogScript::chooseFile(source),
                         DialogScript::readBox(&done));
        // The container stays open after it has been listed, through exactly one descriptor, and
        // is released when the window closes, not when the form object is destroyed.
        QCOMPARE(openHandlesOn(source), 1);
        QVERIFY(form->close());
        QCOMPARE(openHandlesOn(source), 0);
        QVERIFY(!form->holdsSource());
    }

    void imageExportsDecode() {
        const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
        // The check needs an outside program to judge the images, so without it the test is
        // skipped and not failed.
        if (identify.isEmpty()) QSKIP("ImageMagick's identify is not installed");
        Folders folders;
        const QString sample = QStringLiteral(ZARN_PROGRAM_DIR "/samples/gamepic.res");
        QVERIFY(QFile::exists(sample));
        // The palette the build stages, as the program folder has it.
        QVERIFY(QFile::remove(folders.program + QStringLiteral("/palette.bin")));
        QVERIFY(QFile::copy(QStringLiteral(ZARN_PROGRAM_DIR "/palette.bin"),
                            folders.program + QStringLiteral("/palette.bin")));
        auto form = makeForm(folders);
        BoxSeen done;
        CLICK_AND_ANSWER(form->btnOpenRes, DialogScript::chooseFile(sample),
                         DialogScript::readBox(&done));
        QCOMPARE(done.text, QStringLiteral("Done"));

        const QStringList images =
            QDir(folders.exportFolder).entryList({"*.pcx"}, QDir::Files, QDir::Name);
        // Without a minimum count, a run that exported no images would skip the loop and pass.
        QVERIFY(images.size() >= 3);
        for (const QString& image : images) {
            QProcess process;
            // The path is passed as an argument of its own and no shell is involved, so spaces in
            // the folder name do no harm.
            process.start(identify, {folders.exportFolder + u'/' + image});
            QVERIFY(process.waitForFinished(30000));
            const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
            // The format is looked for in capitals with spaces around it, so the ".pcx" ending of
            // the file name in the same output cannot satisfy the check.
            QVERIFY2(process.exitCode() == 0 && out.contains(QStringLiteral(" PCX ")),
                     qPrintable(image + ": " + out + process.readAllStandardError()));
            // identify prints the number of colours for a palette image, so this shows that the
            // 256-colour palette was read along with the pixels.
            QVERIFY2(out.contains(QStringLiteral("256c")), qPrintable(out));
        }
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
