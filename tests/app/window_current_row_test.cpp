// The current row: drawn in the selection colour across the fixed cells, never under the find
// bar (the bar takes the room below the rows), and the first item after every Open.
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "FindBar.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "Messages.h"
#include "TestFiles.h"
#include "UResText.h"
#include "WindowFixture.h"

namespace {

// Opens containers of numbered texts through the window's open dialog and checks where the current
// row lands: its colour, its place beside the find bar and its return to the top on Open. Each
// test makes its own folders and window, so none inherits a scroll position from another. The
// texts are counted from 0, so a text's number is also its row. Places are measured on the live
// widgets, apart from the fixed x at which a colour is sampled.
QList<QByteArray> numberedTexts(int count) {
    QList<QByteArray> texts;
    for (int i = 0; i < count; ++i) texts.append("Text " + QByteArray::number(i));
    return texts;
}

// The colour at the right of a row's Index cell (clear of its number), as the fixed columns
// draw it. Their rows lie level with the table's.
QColor indexCellColour(TForm1& form, int row) {
    // The fixed columns are a table view of their own, so y, worked out in SG1's viewport, is used
    // unchanged in theirs. Half a row height is added to hit the middle of the row and miss its
    // edges. The row must be in sight, or the point falls outside the picture.
    auto* fixed = form.SG1->findChild<QTableView*>(QStringLiteral("SG1FixedColumns"));
    const int y = form.SG1->rowViewportPosition(row) + zarn::ItemGrid::kRowHeight / 2;
    return fixed->viewport()->grab().toImage().pixelColor(40, y);
}

}  // namespace

using zarn::ItemGrid;

class WindowCurrentRowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { zarn::setUpApplication(); }

    void theCurrentRowIsHighlighted() {
        Folders folders;
        const QString source = folders.source(QStringLiteral("menutext.res"));
        QVERIFY(writeFile(source, textContainerOf(numberedTexts(10))));
        auto form = makeForm(folders);
        QCOMPARE(openThroughDialog(*form, source), QString());
        const QPalette palette = form->SG1->palette();

        // All nine pairings are checked, so a highlight that stays behind on the row before fails
        // as surely as one that never comes.
        for (int current : {0, 3, 9}) {
            form->SG1->setCurrentIndex(form->itemModel()->index(current, 4));
            for (int row : {0, 3, 9}) {
                QTRY_COMPARE_WITH_TIMEOUT(indexCellColour(*form, row),
                                          row == current ? palette.color(QPalette::Highlight)
                                                         : palette.color(QPalette::Button),
                                          kWait);
            }
        }
    }

    void theFindBarNeverCoversTheCurrentRow() {
        Folders folders;
        const QString source = folders.source(QStringLiteral("menutext.res"));
        QVERIFY(writeFile(source, textContainerOf(numberedTexts(100))));
        auto form = makeForm(folders);
        QCOMPARE(openThroughDialog(*form, source), QString());
        zarn::FindBar* bar = form->findBar();
        // Whole rows only, as the division drops the rest, and counted before Ctrl+F brings up the
        // bar. With 20 in sight, rows 0 to 19, bottomRow is 18, the last but one.
        const int rowsInSight = form->SG1->viewport()->height() / ItemGrid::kRowHeight;

        // The row the bar would lie on when it comes up; the rows gone to through it; the last.
        const int bottomRow = rowsInSight - 2;
        // visualRect() answers in the viewport's coordinates; both areas are mapped to the
        // window's, where they can be compared.
        const auto rowArea = [&](int row) {
            const QRect rect = form->SG1->visualRect(form->itemModel()->index(row, 4));
            return QRect(form->SG1->viewport()->mapTo(form.get(), rect.topLeft()), rect.size());
        };
        const auto barArea = [&] { return QRect(bar->mapTo(form.get(), QPoint()), bar->size()); };
        // A failed check returns from this lambda alone, so the failure is recorded and the test
        // goes on with the next row.
        const auto checkRowFree = [&](int row) {
            QCOMPARE(form->SG1->currentIndex().row(), row);
            const QRect area = rowArea(row);
            QVERIFY2(form->SG1->viewport()->rect().contains(
                         form->SG1->visualRect(form->itemModel()->index(row, 4))),
                     qPrintable(QStringLiteral("row %1 out of sight").arg(row)));
            QVERIFY2(!area.intersects(barArea()),
                     qPrintable(QStringLiteral("row %1 under the bar: row at %2, bar at %3, "
                                               "scrolled %4 of %5")
                                    .arg(row)
                                    .arg(area.top())
                                    .arg(barArea().top())
                                    .arg(form->SG1->verticalScrollBar()->value())
                                    .arg(form->SG1->verticalScrollBar()->maximum())));
        };

        const int scrollRange = form->SG1->verticalScrollBar()->maximum();
        form->SG1->setCurrentIndex(form->itemModel()->index(bottomRow, 4));
        QVERIFY(form->SG1->viewport()->rect().contains(
            form->SG1->visualRect(form->itemModel()->index(bottomRow, 4))));
        form->activateWindow();
        // Shortcuts such as Ctrl+F reach only an active window.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), kWait);
        checkRowFree(bottomRow);

        // Beyond the first screenful, the last row, back to the top, then the middle: jumps in
        // both directions.
        for (int row : {rowsInSight + 5, 99, 0, 57}) {
            bar->indexField()->setText(QString::number(row));
            QTest::keyClick(bar->indexField(), Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(form->SG1->currentIndex().row(), row, kWait);
            checkRowFree(row);
        }

        // Hidden again, the table scrolls as far as before.
        bar->hideBar();
        QVERIFY(!bar->isVisible());
        QCOMPARE(form->SG1->verticalScrollBar()->maximum(), scrollRange);
    }

    void rowsThatFitAboveTheFindBarDoNotScroll() {
        Folders folders;
        const QString source = folders.source(QStringLiteral("menutext.res"));
        QVERIFY(writeFile(source, textContainerOf(numberedTexts(5))));
        auto form = makeForm(folders);
        QCOMPARE(openThroughDialog(*form, source), QString());
        form->findBar()->showFind();
        QTRY_VERIFY_WITH_TIMEOUT(form->findBar()->isVisible(), kWait);
        // Five rows leave room to spare, so a bar that lengthened the scroll range regardless
        // would show here.
        QCOMPARE(form->SG1->verticalScrollBar()->maximum(), 0);
        QVERIFY(!form->SG1->verticalScrollBar()->isVisible());
    }

    void anOpenStartsAtTheFirstItem() {
        Folders folders;
        const QString first = folders.source(QStringLiteral("onetext.res"));
        QVERIFY(writeFile(first, textContainerOf(numberedTexts(200))));
        const QString second = folders.source(QStringLiteral("twotext.res"));
        QVERIFY(writeFile(second, textContainerOf(numberedTexts(150))));
        auto form = makeForm(folders);
        QCOMPARE(openThroughDialog(*form, first), QString());
        QCOMPARE(form->SG1->currentIndex().row(), 0);

        // Row 120 exists in both files, and so does row 100 below: a position kept over an Open
        // would still be valid and would not be corrected by chance.
        form->SG1->setCurrentIndex(form->itemModel()->index(120, 4));
        // Without a real scroll here the zero expected after the Open would prove nothing.
        QVERIFY(form->SG1->verticalScrollBar()->value() > 0);
        for (const QString& source : {second, first}) {
            QCOMPARE(openThroughDialog(*form, source), QString());
            QCOMPARE(form->SG1->currentIndex(), form->itemModel()->index(0, 4));
            QCOMPARE(form->SG1->verticalScrollBar()->value(), 0);
            QVERIFY(form->SG1->editor());
            QCOMPARE(form->SG1->editor()->text(), QStringLiteral("Text 0"));
            form->SG1->setCurrentIndex(form->itemModel()->index(100, 4));
        }
    }
};

QTEST_MAIN(WindowCurrentRowTest)
#include "window_current_row_test.moc"
