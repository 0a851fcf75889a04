// The window's parts that need no window: the version reader, the error text, the dialog's
// starting folder and the table model's code page round trip.
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "ItemGrid.h"
#include "ItemTable.h"
#include "ItemTableModel.h"
#include "LogMemo.h"
#include "Messages.h"
#include "OpenFolder.h"
#include "QtCodePage.h"
#include "TestFiles.h"
#include "VersionNote.h"

namespace {

// A minimal ELF64 little-endian file: the header, the given sections' contents and a section
// header table (a null section, the sections, then ".shstrtab").
QByteArray elfWithSections(const QList<QPair<QByteArray, QByteArray>>& sections) {
    // Offset 0 must be an empty name, because the null section and its zero name field point
    // there.
    QByteArray names(1, '\0');
    QByteArray body;
    struct Header {
        quint32 name;
        quint64 offset, size;
    };
    QList<Header> headers;
    const qint64 bodyStart = 64;
    for (const auto& [name, content] : sections) {
        // The offsets are taken before the name and content are appended, so they mark where each
        // will start. A first section gets name offset 1 and file offset 64, directly after the
        // header.
        headers.append({static_cast<quint32>(names.size()),
                        static_cast<quint64>(bodyStart + body.size()),
                        static_cast<quint64>(content.size())});
        names += name + '\0';
        body += content;
    }
    // The name table lists itself as the last section. Its content starts 16 bytes further on,
    // behind the zero padding added below, and its size waits until its own name is in.
    headers.append({static_cast<quint32>(names.size()),
                    static_cast<quint64>(bodyStart + body.size() + 16), 0});
    names += QByteArray(".shstrtab") + '\0';
    // With ".note.package" as the one given section this is 1 + 14 + 10 = 25 bytes, terminators
    // included.
    headers.last().size = static_cast<quint64>(names.size());
    body += QByteArray(16, '\0') + names;

    QByteArray out(64, '\0');
    // The literal is split after \x7f because a hex escape takes every hex digit that follows, so
    // the E of ELF would become part of it. The last two bytes select 64-bit and little-endian.
    out.replace(0, 6,
                QByteArray("\x7f"
                           "ELF\x02\x01",
                           6));
    // Writes the value's lowest byte first whatever the host's byte order: 64 in width 2 becomes
    // 0x40 0x00. The target bytes must already exist.
    const auto put = [](QByteArray& bytes, int at, quint64 value, int width) {
        for (int i = 0; i < width; ++i)
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const quint64 tableAt = static_cast<quint64>(bodyStart + body.size());
    // The header's fields for the section table: its file offset, the size of one entry, the entry
    // count and the index of the name table. One given section makes three entries (null, it, the
    // names), so the count is 3 and the index 2.
    put(out, 0x28, tableAt, 8);
    put(out, 0x3A, 64, 2);
    put(out, 0x3C, static_cast<quint64>(headers.size() + 1), 2);
    put(out, 0x3E, static_cast<quint64>(headers.size()), 2);
    out += body;
    out += QByteArray(64, '\0');  // the null section
    for (const Header& h : headers) {
        QByteArray entry(64, '\0');
        // Name, file offset and size are the only fields filled in. The section type stays zero,
        // so a reader can find these sections by name but not by type.
        put(entry, 0, h.name, 4);
        put(entry, 0x18, h.offset, 8);
        put(entry, 0x20, h.size, 8);
        out += entry;
    }
    return out;
}

// One ELF note: three 32-bit lengths and type, then owner and description, each padded to four
// bytes. Notes built this way can be joined end to end, since each has a length divisible by four.
QByteArray note(const QByteArray& owner, quint32 type, const QByteArray& desc) {
    QByteArray out;
    const auto put32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    // The terminator counts in the stored length, so "FDO" is stored as 4 bytes and needs no
    // padding.
    const QByteArray name = owner + '\0';
    put32(static_cast<quint32>(name.size()));
    put32(static_cast<quint32>(desc.size()));
    put32(type);
    // The outer % 4 turns a padding of 4 into 0 when the length already fits. A description of 2
    // bytes, such as "{}", gets 2 zero bytes.
    out += name + QByteArray((4 - name.size() % 4) % 4, '\0');
    out += desc + QByteArray((4 - desc.size() % 4) % 4, '\0');
    return out;
}

const QByteArray kJson = R"({"type":"cmake","name":"ZarnResTextEdit","version":"2.3.4.5"})";

}  // namespace

// Each private slot is run as a test; a slot ending in _data supplies the rows for the test of the
// same name, which then runs once per row.
class WindowPartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both macros come from the build and must expand to string literals, as QStringLiteral takes
    // nothing else.
    void versionOfTheBuiltProgram() {
        QCOMPARE(zarn::packageVersionOf(QStringLiteral(ZARN_PROGRAM_EXE)),
                 QStringLiteral(ZARN_PROJECT_VERSION));
    }

    void versionNote_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("version");
        const QByteArray good = note("FDO", zarn::kPackageNoteType, kJson + '\0');
        QTest::newRow("note") << elfWithSections({{".note.package", good}}) << "2.3.4.5";
        // The first note takes 12 + 4 + 8 = 24 bytes, so the reader has to step over it by its
        // lengths. The ".text" section also moves the notes to another table entry and to file
        // offset 68.
        QTest::newRow("after another note")
            << elfWithSections(
                   {{".text", "code"}, {".note.package", note("GNU", 3, "abcdefgh") + good}})
            << "2.3.4.5";
        QTest::newRow("no such section") << elfWithSections({{".note.other", good}}) << "";
        QTest::newRow("other owner")
            << elfWithSections({{".note.package", note("XYZ", zarn::kPackageNoteType, kJson)}})
            << "";
        QTest::newRow("other type")
            << elfWithSections({{".note.package", note("FDO", 1, kJson)}}) << "";
        QTest::newRow("no version field")
            << elfWithSections({{".note.package", note("FDO", zarn::kPackageNoteType, "{}")}})
            << "";
        QByteArray cut = elfWithSections({{".note.package", good}});
        // The cut leaves the header and 36 bytes of the note, while the header's table offset now
        // points beyond the end of the file.
        cut.truncate(100);
        QTest::newRow("truncated file") << cut << "";
        QTest::newRow("not ELF") << QByteArray("MZ this is something else entirely") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }

    void versionNote() {
        QFETCH(QByteArray, file);
        QFETCH(QString, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("program"));
        QVERIFY(writeFile(path, file));
        QCOMPARE(zarn::packageVersionOf(path), version);
    }

    void versionOfMissingFile() {
        QCOMPARE(zarn::packageVersionOf(QStringLiteral("/nonexistent/program")), QString());
    }

    // The rows lie on both sides of the full stop's character code, 0x2E. Blank (0x20) and comma
    // (0x2C) are below it and gain nothing; slash (0x2F), the very next code, gains a full stop,
    // as digits and letters do.
    void errorBoxFullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ends in a letter") << "Stream read error"
                                          << "Stream read error.";
        QTest::newRow("ends in a full stop") << "Done."
                                             << "Done.";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("ends in a blank") << "Odd "
                                         << "Odd ";
        QTest::newRow("ends in a comma") << "a,"
                                         << "a,";
        QTest::newRow("ends in a slash") << "a/"
                                         << "a/.";
        QTest::newRow("ends in a digit") << "code 5"
                                         << "code 5.";
    }

    void errorBoxFullStop() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(zarn::errorBoxText(message), shown);
    }

    void initialFolder() {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString last = dir.filePath(QStringLiteral("mods"));
        const QString prefix = dir.filePath(QStringLiteral("wine"));
        const QString drive = dir.filePath(QStringLiteral("drive-e"));
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(last) &&
                QDir().mkpath(prefix + "/dosdevices"));
        // The file itself is never created; its folder existing is enough.
        const QString lastFile = last + QStringLiteral("/gametext.res");

        // Nothing of the game's folder anywhere: the last file's folder, else home.
        QCOMPARE(zarn::initialOpenFolder(lastFile, home, prefix), last);
        QCOMPARE(zarn::initialOpenFolder(QString(), home, prefix), home);
        QCOMPARE(zarn::initialOpenFolder(dir.filePath("gone/x.res"), home, prefix), home);

        // Wine maps E: to a folder that holds the game's folder.
        QVERIFY(QDir().mkpath(drive + QStringLiteral("/Games/Quellmark/DAT2")));
        // The link is made only now, so the checks above ran with no drive to search. The last
        // file's folder still exists, which shows that the game's folder takes precedence over it.
        QVERIFY(QFile::link(drive, prefix + QStringLiteral("/dosdevices/e:")));
        // The expected path is resolved, so the result names the real folder and not the way
        // through the "e:" link.
        QCOMPARE(zarn::initialOpenFolder(lastFile, home, prefix),
                 QFileInfo(drive + QStringLiteral("/Games/Quellmark/DAT2")).canonicalFilePath());
    }

    void logIsBuiltWhenShown() {
        std::string trace = "TypeCode: 1\nTotal Items: 2\n";
        // The memo reads this same string again at each traceChanged, so the string must outlive
        // it; declaring it first ensures that.
        zarn::LogMemo log(trace);
        log.traceChanged();
        QCOMPARE(log.text(), QStringLiteral("TypeCode: 1\nTotal Items: 2"));
        // An empty document counts as one block, while the two lines of the trace would make two.
        QCOMPARE(log.document()->blockCount(), 1);  // hidden: no document built yet
        log.show();
        QCOMPARE(log.toPlainText(), log.text());
        trace += "First Item Pos: 14\n";  // shown: the next change is shown at once
        log.traceChanged();
        QCOMPARE(log.toPlainText(),
                 QStringLiteral("TypeCode: 1\nTotal Items: 2\nFirst Item Pos: 14"));
    }

    // The fixed columns show the rows the table shows beside them, wherever it is scrolled, as
    // a view of only the rows in sight: a million rows cost it nothing.
    void fixedColumnsFollowTheRows() {
        const auto page = zarn::CodePage::byName("windows-1252");
        QVERIFY(page);
        // The model works on this table directly and the grid on the model, so they are declared
        // in this order and destroyed in reverse.
        zarn::ItemTable table;
        table.rows.resize(5000);
        for (int i = 0; i < 5000; ++i) {
            table.rows[std::size_t(i)] = {i + 1, 0, 0, 0, zarn::ItemRow::IndexCell, "text"};
        }
        zarn::ItemTableModel model(table, *page);
        zarn::ItemGrid grid;
        grid.resize(781, 423);
        grid.setItemModel(&model);
        grid.show();
        // The height used below is only reliable once the window is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        auto* fixed = grid.findChild<QTableView*>(QStringLiteral("SG1FixedColumns"));
        QVERIFY(fixed);
        // The 2 covers rows cut off at the top and the bottom. If the viewport were 400 high and a
        // row 24, 400 / 24 + 2 = 18: one pixel of a first row, 16 whole rows and 15 pixels of a
        // last.
        const int rowsInSight = grid.viewport()->height() / zarn::ItemGrid::kRowHeight + 2;

        // Beside every row in sight, the fixed columns show that row's index.
        const auto besideEveryRow = [&]() -> QString {
            // A mismatch is returned as text, empty if there is none, so that the caller's
            // QCOMPARE ends the test itself; inside the lambda it could only leave the lambda.
            if (fixed->model()->rowCount() > rowsInSight)
                return QStringLiteral("rows out of sight");
            for (int y = 0; y < grid.viewport()->height(); y += zarn::ItemGrid::kRowHeight) {
                const int row = grid.rowAt(y);
                // Below the last row rowAt gives -1, which ends the loop early when the table is
                // shorter than the viewport.
                if (row < 0) break;
                const QModelIndex beside = fixed->indexAt(QPoint(2, y));
                const QString shown = beside.data().toString();
                if (shown != model.index(row, 0).data().toString())
                    return QStringLiteral("row %1 beside %2").arg(shown).arg(row + 1);
                if (fixed->visualRect(beside).top() != grid.rowViewportPosition(row))
                    return QStringLiteral("row %1 out of line").arg(row + 1);
            }
            return {};
        };
        QCOMPARE(besideEveryRow(), QString());
        grid.verticalScrollBar()->setValue(1234);
        // The scroll bar counts rows, not pixels, so its value is the row at the top.
        QCOMPARE(grid.rowAt(0), 1234);
        QCOMPARE(besideEveryRow(), QString());
        grid.scrollToBottom();
        QCOMPARE(besideEveryRow(), QString());

        // The wheel over the fixed columns scrolls the table.
        grid.verticalScrollBar()->setValue(100);
        const QPoint over(10, 10);
        // An angle of -120 is one notch towards the user. The event goes straight to the fixed
        // columns' viewport and is handled before sendEvent returns.
        QWheelEvent wheel(over, fixed->viewport()->mapToGlobal(over), {}, QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(fixed->viewport(), &wheel);
        QVERIFY(grid.verticalScrollBar()->value() > 100);
        // The fixed view holds just the rows in sight, so its own scroll bar must stay at the
        // start.
        QCOMPARE(fixed->verticalScrollBar()->value(), 0);
        QCOMPARE(besideEveryRow(), QString());

        // An edit marks the row's index cell in the fixed columns too.
        const int edited = grid.rowAt(0) + 1;
        QVERIFY(model.setData(model.index(edited, zarn::ItemTableModel::TextColumn),
                              QStringLiteral("edited")));
        QCOMPARE(
            fixed->indexAt(QPoint(2, grid.rowViewportPosition(edited))).data(Qt::BackgroundRole),
            model.index(edited, 0).data(Qt::BackgroundRole));
        // Without this check the comparison above would also pass if neither cell had a
        // background.
        QVERIFY(model.index(edited, 0).data(Qt::BackgroundRole).isValid());

        // A command that leaves fewer rows: the fixed columns show those.
        grid.scrollToBottom();
        // The rows are changed directly in the table, so the change has to stand between
        // beginCommand and endCommand for the views to learn of it. The grid is at its bottom
        // here, a position that no longer exists with three rows.
        model.beginCommand();
        table.rows.resize(3);
        model.endCommand();
        QTRY_COMPARE(fixed->model()->rowCount(), 3);  // once the table has laid out its rows
        QCOMPARE(besideEveryRow(), QString());
    }

    void modelRoundTripOfAllBytes() {
        const auto page = zarn::CodePage::byName(zarn::CodePage::localeDefaultName());
        QVERIFY(page);
        zarn::ItemTable table;
        std::string all;
        // The counter is an int because a char could not reach 256 and the loop would not end.
        for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
        table.rows[0].text = all;
        zarn::ItemTableModel model(table, *page);
        const QModelIndex text = model.index(0, zarn::ItemTableModel::TextColumn);

        const QString shown = text.data(Qt::DisplayRole).toString();
        // One character per byte, which lets shown[b] serve below as the character for byte b.
        QCOMPARE(shown.size(), 256);
        QVERIFY2(shown[0] != QChar(0) && shown[0].isPrint(),
                 "the zero byte shows as a visible symbol");
        // Writing the unchanged edit text back must restore all 256 bytes, the zero byte included.
        QVERIFY(model.setData(text, text.data(Qt::EditRole)));
        QCOMPARE(QByteArray::fromStdString(table.rows[0].text), QByteArray::fromStdString(all));

        // Typed text in the code page, and a character it cannot hold is refused.
        QVERIFY(model.setData(text, QString(shown[0]) + QStringLiteral("Caf") + shown[0xE9]));
        // The length is given because the text starts with a zero byte, at which a plain C string
        // would end. Taking the last character from shown[0xE9] keeps the expected byte the same
        // in whichever code page the locale gives.
        QCOMPARE(QByteArray::fromStdString(table.rows[0].text), QByteArray("\0Caf\xE9", 5));
        QVERIFY(!model.setData(text, QStringLiteral("Greek \u03A9")));
        // A refused edit must leave the earlier bytes untouched.
        QCOMPARE(QByteArray::fromStdString(table.rows[0].text), QByteArray("\0Caf\xE9", 5));

        // Only the text column takes edits; empty number cells show nothing.
        QVERIFY(
            !model.setData(model.index(0, zarn::ItemTableModel::SizeColumn), QStringLiteral("1")));
        QCOMPARE(model.index(0, zarn::ItemTableModel::SizeColumn).data().toString(), QString());
    }
};

// Supplies main with the application object that the widgets need. The moc output is included
// after it because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(WindowPartsTest)
#include "window_parts_test.moc"
