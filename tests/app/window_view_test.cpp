// The real window as a translator sees it: every byte visible, numbers never clipped, the code
// page chosen in the window, the keyboard, exact captions, and the signs of a running command.
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <memory>

#include "CommandProgress.h"
#include "DialogScript.h"
#include "ForwardingFileSystem.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "LogMemo.h"
#include "Messages.h"
#include "TestFiles.h"
#include "UResText.h"
#include "QtVisibleText.h"
#include "WindowFixture.h"

namespace {

// The Windows code pages the window offers.
const QList<QByteArray> kWindowsPages = {
    "windows-874",  "windows-932",  "windows-936",  "windows-949",  "windows-950",
    "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
    "windows-1255", "windows-1256", "windows-1257", "windows-1258"};

QByteArray rowBytes(TForm1& form, int row) {
    return QByteArray::fromStdString(form.itemTable().rows[std::size_t(row)].text);
}

// Forwards to the real file system and notes the cursor while a command uses the files.
class CursorSpy : public zarn::ForwardingFileSystem {
public:
    CursorSpy() : ForwardingFileSystem(zarn::systemFileSystem()) {}

    QSet<int> shapes;  // Qt::CursorShape, or -1 for no override cursor

    std::unique_ptr<zarn::InputFile> openRead(const std::string& path) override {
        note();
        return ForwardingFileSystem::openRead(path);
    }
    std::unique_ptr<zarn::OutputFile> create(const std::string& path,
                                             const zarn::InputFile* heldSource) override {
        note();
        return ForwardingFileSystem::create(path, heldSource);
    }
    std::unique_ptr<zarn::ReplacingFile> createReplacing(
        const std::string& path, const zarn::InputFile* heldSource) override {
        note();
        return ForwardingFileSystem::createReplacing(path, heldSource);
    }
    bool isFile(const std::string& path) override {
        note();
        return ForwardingFileSystem::isFile(path);
    }
    std::unique_ptr<zarn::FolderHold> holdFolder(const std::string& folder,
                                                 const std::string& firstPath) override {
        note();
        return ForwardingFileSystem::holdFolder(folder, firstPath);
    }

private:
    void note() {
        const QCursor* cursor = QApplication::overrideCursor();
        shapes.insert(cursor ? int(cursor->shape()) : -1);
    }
};

// Answers what a command brings up: the file dialog gets `fileName`, message boxes are noted and
// closed; the progress dialog is noted, and tried to be closed, which it must refuse.
class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(QString fileName) : m_fileName(std::move(fileName)) {
        qApp->installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, &ProgressWatch::poll);
        m_timer.start(5);
    }

    QStringList notices;
    int progressShown = 0;
    bool progressModal = true, progressWithoutButtons = true, progressStayed = true;
    bool waitCursorUnderProgress = true, plainCursorUnderOthers = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show &&
            watched->objectName() == QStringLiteral("CommandProgress")) {
            auto* dialog = static_cast<QWidget*>(watched);
            ++progressShown;
            progressModal &= dialog->windowModality() == Qt::ApplicationModal;
            progressWithoutButtons &= dialog->findChildren<QAbstractButton*>().isEmpty();
            const QCursor* cursor = QApplication::overrideCursor();
            waitCursorUnderProgress &= cursor && cursor->shape() == Qt::WaitCursor;
        }
        return false;
    }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (modal->objectName() == QStringLiteral("CommandProgress")) {
            QTest::keyClick(modal, Qt::Key_Escape);
            modal->close();
            progressStayed &= modal->isVisible();
            return;
        }
        plainCursorUnderOthers &= QApplication::overrideCursor() == nullptr;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(m_fileName);
            static_cast<QDialog*>(dialog)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            notices << box->text();
            box->button(QMessageBox::Ok)->click();
        } else {
            modal->close();
        }
    }

    QString m_fileName;
    QTimer m_timer;
};

}  // namespace

class WindowViewTest : public QObject {
    Q_OBJECT

private:
    // Opens `texts` as the text container `name`; returns what went wrong, if anything.
    QString openTexts(TForm1& form, const Folders& folders, const QList<QByteArray>& texts,
                      const QString& name = QStringLiteral("gametext.res")) {
        const QString source = folders.source(name);
        if (!writeFile(source, textContainerOf(texts))) return QStringLiteral("not written");
        return openThroughDialog(form, source);
    }

private Q_SLOTS:
    void initTestCase() { zarn::setUpApplication(); }

    // The window system gets the captions as designed: no application display name of its own
    // is appended to them (" — ..."), and the boxes still carry the application title.
    void captionsExact() {
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        Folders folders;
        auto form = makeForm(folders);
        QCOMPARE(form->windowHandle()->title(), QStringLiteral("Orsk Zarn Res Text Edit v.") +
                                                    QStringLiteral(ZARN_PROJECT_VERSION));
        QString dialogTitle;
        BoxSeen notice;
        CLICK_AND_ANSWER(form->btnOpenRes, DialogScript::cancelFile([&](QFileDialog* dialog) {
                             dialogTitle = dialog->windowHandle()->title();
                         }),
                         DialogScript::readBox(&notice));
        QCOMPARE(dialogTitle, QStringLiteral("Locate res file to edit"));
        QCOMPARE(notice.title, kTitle);
        BoxSeen about;
        CLICK_AND_ANSWER(form->btnAbout, DialogScript::readBox(&about));
        QCOMPARE(about.title, QStringLiteral("Information"));
    }

    // Neither the wheel over the tabs, nor the keys that switch pages, nor clicks bring up the
    // hidden log page.
    void logPageUnreachable() {
        Folders folders;
        auto form = makeForm(folders);
        QCOMPARE(openTexts(*form, folders, {"One", "Two"}), QString());
        QTabBar* tabs = form->PageControl1->tabBar();
        const QPoint onTab = tabs->tabRect(1).center();
        for (const int steps : {120, -120, 360, -360}) {
            QWheelEvent wheel(onTab, tabs->mapToGlobal(onTab), {}, QPoint(0, steps), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(tabs, &wheel);
            QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet2);
        }
        for (const auto& [key, modifiers] : QList<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
                 {Qt::Key_Tab, Qt::ControlModifier},
                 {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
                 {Qt::Key_PageUp, Qt::ControlModifier},
                 {Qt::Key_PageDown, Qt::ControlModifier},
                 {Qt::Key_Left, Qt::NoModifier},
                 {Qt::Key_Right, Qt::NoModifier},
                 {Qt::Key_Home, Qt::NoModifier}}) {
            for (QWidget* target : QList<QWidget*>{form->PageControl1, tabs, form->SG1->editor()}) {
                QTest::keyClick(target, key, modifiers);
                QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet2);
            }
        }
        for (const QPoint at : {QPoint(2, 2), QPoint(tabs->width() - 2, tabs->height() / 2)}) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, at);
            QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet2);
        }
        QVERIFY(!form->Memo1->isVisible());
    }

    // Every byte has a mark of its own that shows, in every Windows page: the control bytes,
    // the zero byte and the bytes a page has no character for. A mark always means its byte.
    void everyByteHasAMark_data() {
        QTest::addColumn<QByteArray>("page");
        for (const QByteArray& page : kWindowsPages) QTest::newRow(page.constData()) << page;
    }
    void everyByteHasAMark() {
        QFETCH(QByteArray, page);
        const auto codePage = zarn::qt::byName(page);
        QVERIFY(codePage);
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(11);
        const QFontMetrics metrics(font);
        QSet<QString> seen;
        for (int value = 0; value < 256; ++value) {
            const std::string byte(1, static_cast<char>(value));
            const QString shown =
                zarn::VisibleText::shown(zarn::qt::decode(*codePage, byte), *codePage);
            QCOMPARE(shown.size(), 1);
            const QChar c = shown[0];
            QVERIFY2(c == u' ' || (c.isPrint() && c.category() != QChar::Other_PrivateUse &&
                                   c.category() != QChar::Separator_Line),
                     qPrintable(QString::number(value, 16)));
            QVERIFY2(metrics.inFont(c) || c.unicode() >= 0x80, qPrintable(QString(c)));
            QVERIFY2(!seen.contains(shown), qPrintable(QString::number(value, 16)));
            seen.insert(shown);
            std::string back;
            QVERIFY(
                zarn::qt::encode(*codePage, zarn::VisibleText::decoded(shown, *codePage), back));
            QCOMPARE(QByteArray::fromStdString(back), QByteArray::fromStdString(byte));
        }
        // No page can hold a mark as a character of its own.
        for (char16_t mark = 0x2800; mark <= 0x28FF; ++mark)
            QVERIFY(!zarn::qt::canEncode(*codePage, QString(QChar(mark))));
        for (const char16_t mark :
             {zarn::VisibleText::kLineFeedMark, zarn::VisibleText::kCarriageReturnMark,
              zarn::VisibleText::kTabMark, zarn::VisibleText::kZeroByteMark})
            QVERIFY(!zarn::qt::canEncode(*codePage, QString(QChar(mark))));
    }

    // Line breaks, carriage returns, tabs, control bytes and the zero byte show in the table and
    // the editor, on one line; Shift+Enter types a line break; the bytes go back unchanged.
    void lineBreaksAndControlsVisible() {
        Folders folders;
        auto form = makeForm(folders);
        QByteArray all;
        for (int value = 1; value < 256; ++value) all.append(static_cast<char>(value));
        const QList<QByteArray> texts = {
            "a\nb", "a\r\nb", "x\ry", "t\tu", QByteArray("z\0z\x1b", 4), all};
        QCOMPARE(openTexts(*form, folders, texts), QString());
        const QList<QString> expected = {u"a\u21B5b"_qs, u"a\u21A4\u21B5b"_qs, u"x\u21A4y"_qs,
                                         u"t\u21E5u"_qs, u"z\u2205z\u281B"_qs};
        for (int row = 0; row < expected.size(); ++row) {
            QCOMPARE(cell(*form, row, 4), expected[row]);
            form->SG1->setCurrentIndex(form->itemModel()->index(row, 4));
            QVERIFY(form->SG1->editor());
            QCOMPARE(form->SG1->editor()->text(), expected[row]);
        }
        const QString shownAll = cell(*form, 5, 4);
        QCOMPARE(shownAll.size(), 255);
        QVERIFY(std::all_of(shownAll.begin(), shownAll.end(),
                            [](QChar c) { return c.isPrint() && c != u'\n'; }));
        QCOMPARE(shownAll.left(3), u"\u2801\u2802\u2803"_qs);

        // Enter still selects the whole text; Shift+Enter types a line break where the caret is.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->SG1->setCurrentIndex(form->itemModel()->index(3, 4));
        QLineEdit* editor = form->SG1->editor();
        QVERIFY(editor);
        QTRY_VERIFY_WITH_TIMEOUT(editor->hasFocus(), kWait);
        editor->deselect();
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->selectedText(), u"t\u21E5u"_qs);
        editor->setCursorPosition(1);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_Enter, Qt::ShiftModifier);
        QCOMPARE(editor->text(), u"t\u21B5\u21B5\u21E5u"_qs);
        QCOMPARE(rowBytes(*form, 3), QByteArray("t\n\n\tu"));
        // What is pasted shows with its marks at once.
        editor->end(false);
        editor->insert(QStringLiteral("\r\n"));
        QCOMPARE(editor->text(), u"t\u21B5\u21B5\u21E5u\u21A4\u21B5"_qs);
        QCOMPARE(rowBytes(*form, 3), QByteArray("t\n\n\tu\r\n"));
        editor->backspace();
        editor->backspace();

        // A Save writes the bytes as they were, the zero byte after each; the zero byte it
        // appends is held in the table (drawn faintly) and shown in the editor.
        BoxSeen ready;
        CLICK_AND_ANSWER(form->btnSaveRes, DialogScript::readBox(&ready));
        QList<QByteArray> saved = texts;
        saved[3] = "t\n\n\tu";
        QCOMPARE(readFile(folders.exportFolder + QStringLiteral("/gametext.res")),
                 textContainerOf(saved) + '\0');
        QCOMPARE(rowBytes(*form, 0), QByteArray("a\nb", 4));
        QCOMPARE(cell(*form, 0, 4), u"a\u21B5b\u2205"_qs);
    }

    // A number column widens to its widest number and goes back to 48 pixels when no number
    // needs more; the text column starts right after the fixed columns.
    void numberColumnsFitTheirNumbers() {
        Folders folders;
        auto form = makeForm(folders);
        // Entries that run backwards: eight-digit and negative numbers in every number column.
        QByteArray bytes;
        bytes.append("\x01\x00", 2);
        putI32(bytes, 18);
        putI32(bytes, 0);
        putI32(bytes, -12000063);
        putI32(bytes, 4);
        bytes.append("abc", 4);
        const QString source = folders.source(QStringLiteral("wildtext.res"));
        QVERIFY(writeFile(source, bytes));
        BoxSeen box;
        CLICK_AND_ANSWER(form->btnOpenRes, DialogScript::chooseFile(source),
                         DialogScript::readBox(&box));
        QCOMPARE(cell(*form, 1, 1), QStringLiteral("-12000063"));
        QCOMPARE(cell(*form, 1, 3), QStringLiteral("12000067"));
        auto* fixed = form->SG1->findChild<QTableView*>(QStringLiteral("SG1FixedColumns"));
        QVERIFY(fixed);
        const QFontMetrics metrics(form->SG1->font());
        int fixedWidth = 0;
        for (int column = 0; column < 4; ++column) {
            int widest = 0;
            for (int row = 0; row < 2; ++row)
                widest = std::max(widest, metrics.horizontalAdvance(cell(*form, row, column)));
            const int width = form->SG1->columnWidth(column);
            QVERIFY2(width >= widest + 6, qPrintable(QString::number(column)));
            QVERIFY2(width == 48 || width <= widest + 12, qPrintable(QString::number(column)));
            QCOMPARE(fixed->columnWidth(column), width);
            fixedWidth += width;
        }
        QCOMPARE(form->SG1->columnWidth(0), 48);  // indexes 0 and 1 fit
        QVERIFY(form->SG1->columnWidth(1) > 48);
        QCOMPARE(fixed->width(), fixedWidth);
        QCOMPARE(form->SG1->columnViewportPosition(4), fixedWidth);

        // One Open to a window: a second one could meet the open dialog's own offer of the
        // last name (a known race of the test's dialog script).
        auto small = makeForm(folders);
        QCOMPARE(openTexts(*small, folders, {"One", "Two"}), QString());
        for (int column = 0; column < 4; ++column) QCOMPARE(small->SG1->columnWidth(column), 48);
        QCOMPARE(small->SG1->findChild<QTableView*>(QStringLiteral("SG1FixedColumns"))->width(),
                 4 * 48);
    }

    // Ctrl+O opens, Ctrl+S saves only while Save is enabled; after a completed Open the keys go
    // into the first text; the About box names the author's web site.
    void keyboard() {
        Folders folders;
        auto form = makeForm(folders);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        const QString source = folders.source(QStringLiteral("keytext.res"));
        QVERIFY(writeFile(source, textContainerOf({"One", "Two"})));

        {  // Save is disabled: Ctrl+S does nothing at all.
            DialogScript none({});
            QTest::keyClick(form->btnOpenRes, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(none.problems().isEmpty());
            QVERIFY(!QFile::exists(folders.exportFolder + QStringLiteral("/keytext.res")));
        }
        BoxSeen done;
        RUN_AND_ANSWER(QTest::keyClick(form->btnOpenRes, Qt::Key_O, Qt::ControlModifier),
                       DialogScript::chooseFile(source), DialogScript::readBox(&done));
        QCOMPARE(done.text, QStringLiteral("Done"));
        form->activateWindow();  // back from the notice (a window manager does this)
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTRY_VERIFY_WITH_TIMEOUT(form->SG1->editor() && form->SG1->editor()->hasFocus(), kWait);
        QCOMPARE(form->SG1->currentIndex(), form->itemModel()->index(0, 4));
        QLineEdit* editor = form->SG1->editor();
        editor->end(false);
        QTest::keyClicks(editor, QStringLiteral("s"));
        QCOMPARE(rowBytes(*form, 0), QByteArray("Ones"));

        BoxSeen ready;
        RUN_AND_ANSWER(QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier),
                       DialogScript::readBox(&ready));
        QVERIFY(ready.text.startsWith(QStringLiteral("Output File Ready: ")));
        QCOMPARE(readFile(folders.exportFolder + QStringLiteral("/keytext.res")),
                 textContainerOf({"Ones", "Two"}) + '\0');
        QVERIFY(!form->btnSaveRes->isEnabled());
        {
            DialogScript none({});
            QTest::keyClick(form->SG1->editor(), Qt::Key_S, Qt::ControlModifier);
            QVERIFY(none.problems().isEmpty());
        }

        BoxSeen about;
        CLICK_AND_ANSWER(form->btnAbout, DialogScript::readBox(&about));
        const QString firstLine = about.text.section(u'\n', 0, 0);
        QVERIFY(firstLine.contains(QStringLiteral("Orsk Zarn")));
        QVERIFY(firstLine.contains(QStringLiteral("https://orskzarn.example/")));
    }

    // The code page starts as the locale's Windows page and is switched from the table's
    // context menu, or the editor's, or the button that shows it: the texts are shown anew,
    // no byte changes, and typing takes the characters of the page in force.
    void codePageChosenInTheWindow() {
        Folders folders;
        auto form = makeForm(folders);
        QCOMPARE(zarn::qt::name(form->codePage()), zarn::qt::localeDefaultName());
        QCOMPARE(form->btnCodePage->text(), QString::fromLatin1(zarn::qt::name(form->codePage())));
        QCOMPARE(form->btnCodePage->geometry().left(), 190);
        QVERIFY(form->btnCodePage->geometry().right() < form->btnAbout->geometry().left());
        QCOMPARE(form->btnCodePage->focusPolicy(), Qt::NoFocus);  // the tab order stays

        const QByteArray russian("\xcf\xf0\xe8\xe2\xe5\xf2");  // "Привет" in windows-1251
        const QByteArray japanese("\x82\xa0\x0a\x82\xa2");     // "あ\nい" in windows-932
        QCOMPARE(openTexts(*form, folders, {russian, japanese, "Gold"}), QString());
        form->chooseCodePage("windows-1252");
        QCOMPARE(cell(*form, 0, 4), u"\u00cf\u00f0\u00e8\u00e2\u00e5\u00f2"_qs);

        // The table's context menu holds the code pages; the one in force is checked.
        QMenu* menu = form->SG1->contextMenu();
        auto* pages = form->findChild<QMenu*>(QStringLiteral("CodePageMenu"));
        QVERIFY(pages);
        QVERIFY(menu->actions().contains(pages->menuAction()));
        QCOMPARE(form->btnCodePage->menu(), pages);
        QCOMPARE(pages->actions().size(), kWindowsPages.size());
        for (const QByteArray& page : kWindowsPages)
            QVERIFY2(pages->findChild<QAction*>(QString::fromLatin1(page)), page.constData());
        QVERIFY(pages->findChild<QAction*>(QStringLiteral("windows-1252"))->isChecked());

        // A right click on a text cell pops the menu up.
        const QRect third = form->SG1->visualRect(form->itemModel()->index(2, 4));
        QContextMenuEvent click(QContextMenuEvent::Mouse, third.center(),
                                form->SG1->viewport()->mapToGlobal(third.center()));
        QApplication::sendEvent(form->SG1->viewport(), &click);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activePopupWidget(), menu, kWait);
        menu->close();

        form->SG1->setCurrentIndex(form->itemModel()->index(0, 4));
        pages->findChild<QAction*>(QStringLiteral("windows-1251"))->trigger();
        QCOMPARE(zarn::qt::name(form->codePage()), QByteArray("windows-1251"));
        QCOMPARE(form->btnCodePage->text(), QStringLiteral("windows-1251"));
        QCOMPARE(cell(*form, 0, 4), u"\u041f\u0440\u0438\u0432\u0435\u0442"_qs);
        QCOMPARE(form->SG1->editor()->text(), cell(*form, 0, 4));  // the open editor too
        QCOMPARE(rowBytes(*form, 0), russian);

        pages->findChild<QAction*>(QStringLiteral("windows-932"))->trigger();
        QCOMPARE(cell(*form, 1, 4), u"\u3042\u21B5\u3044"_qs);
        QCOMPARE(rowBytes(*form, 1), japanese);

        // Typing goes by the page in force: a kana is taken, and stored in its two bytes.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->SG1->setCurrentIndex(form->itemModel()->index(2, 4));
        QLineEdit* editor = form->SG1->editor();
        QTRY_VERIFY_WITH_TIMEOUT(editor && editor->hasFocus(), kWait);
        editor->end(false);
        QKeyEvent kana(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u"\u3046"_qs);
        QApplication::sendEvent(editor, &kana);
        QCOMPARE(rowBytes(*form, 2), QByteArray("Gold\x82\xa4"));

        // The editor's own menu offers the code pages below its editing commands.
        QContextMenuEvent editorClick(QContextMenuEvent::Mouse, QPoint(5, 5),
                                      editor->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(editor, &editorClick);
        QTRY_VERIFY_WITH_TIMEOUT(
            qobject_cast<QMenu*>(QApplication::activePopupWidget()) &&
                QApplication::activePopupWidget()->objectName() == QStringLiteral("SG1EditorMenu"),
            kWait);
        auto* editorMenu = static_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(editorMenu->actions().contains(pages->menuAction()));
        editorMenu->close();

        // What is saved are the bytes, whatever page showed them.
        BoxSeen ready;
        CLICK_AND_ANSWER(form->btnSaveRes, DialogScript::readBox(&ready));
        QCOMPARE(readFile(folders.exportFolder + QStringLiteral("/gametext.res")),
                 textContainerOf({russian, japanese, "Gold\x82\xa4"}) + '\0');
    }

    // Every command runs under the wait cursor; an Open or Save of many items that runs past
    // the delay shows a modal progress dialog without Cancel that nothing closes; dialogs and
    // notices show with the plain cursor. (The delay is made 0 here: no test waits a second.)
    void signsOfLife() {
        struct DelayBack {
            ~DelayBack() {
                zarn::CommandProgress::setDelay(zarn::CommandProgress::kDefaultDelayMs);
            }
        } delayBack;
        zarn::CommandProgress::setDelay(0);
        Folders folders;
        CursorSpy files;
        // A window for each Open: a second Open could meet the open dialog's own offer of the
        // last name (a known race of the answering scripts).
        const auto makeSpiedForm = [&] {
            auto form =
                std::make_unique<TForm1>(folders.program, QStringLiteral(ZARN_PROGRAM_EXE), files);
            form->show();
            return form;
        };

        // A few items: the wait cursor, no dialog.
        const QString few = folders.source(QStringLiteral("fewtext.res"));
        QVERIFY(writeFile(few, textContainerOf({"a", "b", "c"})));
        {
            auto small = makeSpiedForm();
            QVERIFY(QTest::qWaitForWindowExposed(small.get()));
            ProgressWatch watch(few);
            small->btnOpenRes->click();
            QTRY_COMPARE_WITH_TIMEOUT(watch.notices, QStringList{QStringLiteral("Done")}, kWait);
            QCOMPARE(watch.progressShown, 0);
            QVERIFY(watch.plainCursorUnderOthers);
        }
        QCOMPARE(files.shapes, QSet<int>{int(Qt::WaitCursor)});
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        auto large = makeSpiedForm();
        TForm1& form = *large;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Many items: the progress dialog for the Open and for the Save.
        const QList<QByteArray> texts(int(zarn::CommandProgress::kMinimumItems), "t");
        const QString many = folders.source(QStringLiteral("manytext.res"));
        QVERIFY(writeFile(many, textContainerOf(texts)));
        for (QPushButton* command : {form.btnOpenRes, form.btnSaveRes}) {
            files.shapes.clear();
            ProgressWatch watch(many);
            command->click();
            QTRY_COMPARE_WITH_TIMEOUT(watch.notices.size(), 1, kWait);
            QVERIFY2(watch.notices[0] == QStringLiteral("Done") ||
                         watch.notices[0].startsWith(QStringLiteral("Output File Ready: ")),
                     qPrintable(watch.notices[0]));
            QCOMPARE(watch.progressShown, 1);
            QVERIFY(watch.progressModal);
            QVERIFY(watch.progressWithoutButtons);
            QVERIFY(watch.progressStayed);
            QVERIFY(watch.waitCursorUnderProgress);
            QVERIFY(watch.plainCursorUnderOthers);
            QCOMPARE(files.shapes, QSet<int>{int(Qt::WaitCursor)});
            QVERIFY(!form.findChild<QWidget*>(QStringLiteral("CommandProgress")));
            QCOMPARE(QApplication::overrideCursor(), nullptr);
        }
        QCOMPARE(form.itemModel()->rowCount(), int(zarn::CommandProgress::kMinimumItems));
        QCOMPARE(readFile(folders.exportFolder + QStringLiteral("/manytext.res")),
                 textContainerOf(texts) + '\0');
    }
};

QTEST_MAIN(WindowViewTest)
#include "window_view_test.moc"
