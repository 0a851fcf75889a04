// The Windows window as a translator's desk: the translation file as the work file (loaded with
// Ctrl+Shift+O, written with Ctrl+Shift+S) and the detail pane (F2), driven in process like the
// other window tests; the dialogs and message boxes answered by DialogAnswers.
#include <windows.h>
// (the common controls need windows.h first)
#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DialogAnswers.h"
#include "ShownWindowTest.h"
#include "WindowDriving.h"
#include "Fixtures.h"
#include "UResText.h"
#include "Win32Text.h"

namespace zarn::test {
namespace {

using win::TForm1;

using Texts = std::vector<std::string>;

class DeskWindowTest : public ShownWindowTest {
protected:
    HWND editor() const { return form->SG1->editor(); }
    Texts texts() const { return textsOf(form->table()); }

    // Opens "menutext.res" holding `texts` through the open dialog.
    void openWith(const Texts& texts) {
        container = program.put("menutext.res", textContainer(texts));
        DialogAnswers answers;
        answers.choose(toUtf16(container)).ok();
        ::SendMessageW(form->btnOpenRes, BM_CLICK, 0, 0);
        ASSERT_EQ(answers.unused(), 0u);
        ASSERT_EQ(answers.seen.back().text, L"Done");
    }

    // A key as the message loop hands it to the window first; true when it was a shortcut.
    bool shortcut(WPARAM key, HWND target = nullptr) {
        return form->handleShortcut(keyDown(target ? target : editor(), key));
    }

    // Ctrl+Shift+O or Ctrl+Shift+S with `path` chosen in its dialog; what the dialogs showed.
    std::vector<DialogAnswers::Seen> workFileCommand(WPARAM key, const std::string& path) {
        DialogAnswers answers;
        answers.choose(toUtf16(path)).ok();
        {
            HeldKeys keys(true);
            EXPECT_TRUE(shortcut(key));
        }
        EXPECT_EQ(answers.unused(), 0u);
        return answers.seen;
    }
    std::vector<DialogAnswers::Seen> loadTranslation(const std::string& path) {
        return workFileCommand('O', path);
    }
    std::vector<DialogAnswers::Seen> writeTranslation(const std::string& path) {
        return workFileCommand('S', path);
    }

    void undo() {
        HeldKeys keys(false);
        EXPECT_TRUE(shortcut('Z'));
    }

    std::string container;
};

TEST_F(DeskWindowTest, ATranslationFileLoadsAsOneUndoStep) {
    struct Case {
        const char* name;
        const char* bytes;
    };
    const Case cases[] = {
        {"work.po",
         "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "msgctxt \"0\"\nmsgid \"Sword\"\nmsgstr \"Schwert\"\n\n"
         "msgctxt \"1\"\nmsgid \"Shield\"\nmsgstr \"Schild\"\n\n"
         "msgctxt \"2\"\nmsgid \"OK\"\nmsgstr \"OK\"\n\n"
         "msgctxt \"3\"\nmsgid \"Gold: %d\"\nmsgstr \"\"\n"},
        {"work.csv", "index,translation\r\n0,Schwert\r\n1,Schild\r\n2,OK\r\n"},
    };
    openWith({"Sword", "Shield", "OK", "Gold: %d"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = program.put(c.name, c.bytes);
        const auto seen = loadTranslation(path);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].title, L"Load a translation");
        EXPECT_EQ(seen[0].filters,
                  (std::vector<std::wstring>{L"Translation files (*.po;*.pot;*.csv)",
                                             L"All files (*.*)"}));
        EXPECT_EQ(seen[1].title, kTitle);
        EXPECT_EQ(seen[1].text, L"Translation loaded from " + toUtf16(path) +
                                    L": 2 of its 3 translated entries changed a text");
        EXPECT_EQ(texts(), (Texts{"Schwert", "Schild", "OK", "Gold: %d"}));
        EXPECT_EQ(textOf(editor()), L"Schwert");
        EXPECT_TRUE(form->session().isEdited(1));
        // The container's Save stays as the Open left it.
        EXPECT_TRUE(::IsWindowEnabled(form->btnSaveRes));

        // One undo step takes the whole load back.
        undo();
        EXPECT_EQ(texts(), (Texts{"Sword", "Shield", "OK", "Gold: %d"}));
        EXPECT_FALSE(form->session().canUndo());
    }
}

TEST_F(DeskWindowTest, ARefusedFileChangesNothingAndAFilesCodePageIsTaken) {
    openWith({"Sword", "Shield"});
    const std::string bad =
        program.put("bad.csv", "index,translation\r\n0,Schwert\r\n7,Helm\r\n1,\xCE\xA9\r\n");
    const auto refused = loadTranslation(bad);
    ASSERT_EQ(refused.size(), 2u);
    const std::wstring& message = refused[1].text;
    EXPECT_EQ(refused[1].icon, ::LoadIconW(nullptr, IDI_HAND));
    EXPECT_NE(message.find(toUtf16(bad) + L":3:"), std::wstring::npos) << message;
    EXPECT_NE(message.find(toUtf16(bad) + L":4:"), std::wstring::npos) << message;
    EXPECT_NE(message.find(L"U+03A9"), std::wstring::npos) << message;
    EXPECT_EQ(message.substr(message.size() - 16), L"nothing changed.") << message;
    EXPECT_EQ(texts(), (Texts{"Sword", "Shield"}));
    EXPECT_FALSE(form->session().canUndo());

    // A file that names its code page switches the window to it.
    const std::string cyrillic = program.put("cyrillic.csv",
                                             "index,source (windows-1251),translation\r\n"
                                             "1,Shield,\xD0\xA9\xD0\xB8\xD1\x82\r\n");
    loadTranslation(cyrillic);
    EXPECT_EQ(textOf(form->btnCodePage), L"windows-1251");
    EXPECT_EQ(form->table().rows[1].text, "\xD9\xE8\xF2");
}

TEST_F(DeskWindowTest, TheTableIsWrittenAfterASaveAnyNumberOfTimes) {
    openWith({"Sword", "Shield", "OK", "Gold: %d"});
    ::SendMessageW(editor(), WM_CHAR, L'S', 1);  // the whole first text selected: replaced
    for (const wchar_t key : std::wstring(L"chwert")) ::SendMessageW(editor(), WM_CHAR, key, 1);
    ASSERT_EQ(texts()[0], "Schwert");
    {
        DialogAnswers answers;
        answers.ok();
        ::SendMessageW(form->btnSaveRes, BM_CLICK, 0, 0);
        ASSERT_EQ(answers.unused(), 0u);
    }
    ASSERT_FALSE(::IsWindowEnabled(form->btnSaveRes));
    const std::string saved = readFile(program.exportPath("menutext.res"));

    // Offered beside the container, named after it.
    const std::string po = (program.root() / "menutext.po").string();
    const auto written = writeTranslation(po);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].title, L"Write the translation to");
    EXPECT_EQ(written[0].text, L"menutext.po");
    EXPECT_EQ(written[0].filters,
              (std::vector<std::wstring>{L"PO files (*.po)", L"CSV files (*.csv)"}));
    EXPECT_EQ(written[1].text, L"Translation written: " + toUtf16(po));
    const std::string poBytes = readFile(po);
    // The zero byte the Save appended is no part of the translation.
    for (const char* entry :
         {"msgctxt \"0\"\nmsgid \"Sword\"\nmsgstr \"Schwert\"\n",
          "msgctxt \"1\"\nmsgid \"Shield\"\nmsgstr \"\"\n", "X-Zarn-Codepage: windows-1252"})
        EXPECT_NE(poBytes.find(entry), std::string::npos) << entry << "\nin\n" << poBytes;
    EXPECT_NE(poBytes.find("Project-Id-Version: menutext.res"), std::string::npos) << poBytes;

    // Again, as CSV, and over the first file: the container and the Save stay as they were.
    const std::string csv = (program.root() / "menutext.csv").string();
    writeTranslation(csv);
    EXPECT_NE(readFile(csv).find(",Sword,Schwert\r\n"), std::string::npos) << readFile(csv);
    ::SendMessageW(editor(), WM_CHAR, L'X', 1);
    // Writing over a file asks first, as the system's save dialog does.
    std::vector<DialogAnswers::Seen> again;
    {
        DialogAnswers answers;
        answers.choose(toUtf16(po)).yes().ok();
        {
            HeldKeys keys(true);
            EXPECT_TRUE(shortcut('S'));
        }
        EXPECT_EQ(answers.unused(), 0u);
        again = answers.seen;
    }
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0].text, L"menutext.csv");  // the work file of the last time
    EXPECT_EQ(again[1].buttons, 2) << again[1].text;  // Yes or No
    EXPECT_NE(readFile(po).find("msgid \"Sword\"\nmsgstr \"X\"\n"), std::string::npos);
    EXPECT_EQ(readFile(program.exportPath("menutext.res")), saved);
    EXPECT_FALSE(::IsWindowEnabled(form->btnSaveRes));

    // Only PO and CSV are written.
    const std::string text = (program.root() / "menutext.txt").string();
    const auto refused = writeTranslation(text);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[1].text, L"\"" + toUtf16(text) + L"\" is neither a .po nor a .csv file.");
    EXPECT_FALSE(std::filesystem::exists(text));
}

TEST_F(DeskWindowTest, TheDetailPaneFollowsTheRowAndEditsIt) {
    openWith({"Gold: %d coins", "Line one\r\nLine two", "Quit"});
    win::DetailPane& pane = form->detailPane();
    const std::vector<HWND> designControls = {form->btnOpenRes, form->btnSaveRes, form->btnAbout,
                                              form->PageControl1, form->SG1->handle()};
    std::vector<RECT> before;
    for (HWND control : designControls) before.push_back(windowRect(control));
    ASSERT_FALSE(pane.shown());

    EXPECT_TRUE(shortcut(VK_F2));
    ASSERT_TRUE(pane.shown());
    for (std::size_t i = 0; i < designControls.size(); ++i)
        EXPECT_TRUE(sameRect(windowRect(designControls[i]), before[i])) << i;
    EXPECT_GE(windowRect(pane.handle()).left, windowRect(form->handle()).right);  // beside it
    EXPECT_EQ(textOf(pane.title()), L"Item 0");
    EXPECT_EQ(textOf(pane.sourceBytes()), L"Original: 14 bytes");

    // The current row, its line break marked and breaking the line.
    ::SendMessageW(editor(), WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(textOf(pane.title()), L"Item 1");
    EXPECT_EQ(textOf(pane.sourceView()), L"Line one\u21A4\u21B5\r\nLine two");
    EXPECT_EQ(textOf(pane.textEdit()), textOf(pane.sourceView()));
    EXPECT_EQ(textOf(pane.textBytes()), L"Text: 18 bytes");
    EXPECT_EQ(textOf(pane.placeholderResult()), L"Placeholders: none lost or added");

    // Typing in the pane edits the cell; Enter types a line feed; the pane's own break goes
    // with its mark.
    const HWND text = pane.textEdit();
    ::SetFocus(text);
    ::SendMessageW(text, EM_SETSEL, 0, -1);
    const auto type = [text](const std::wstring& keys) {
        for (const wchar_t key : keys) ::SendMessageW(text, WM_CHAR, key, 1);
    };
    type(L"Eins\rZwei");
    EXPECT_EQ(texts()[1], "Eins\nZwei");
    EXPECT_EQ(textOf(text), L"Eins\u21B5\r\nZwei");
    EXPECT_EQ(textOf(editor()), L"Eins\u21B5Zwei");
    EXPECT_EQ(textOf(pane.textBytes()), L"Text: 9 bytes");
    EXPECT_EQ(textOf(pane.placeholderResult()), L"\u26A0 Placeholders: lost \\r\\n; added \\n");
    // The row's tip shows the original with the cells' marks, and the problem.
    wchar_t tipText[256] = {};
    NMLVGETINFOTIPW tip{};
    tip.hdr.hwndFrom = form->SG1->handle();
    tip.hdr.code = LVN_GETINFOTIPW;
    tip.pszText = tipText;
    tip.cchTextMax = 256;
    tip.iItem = 1;
    ::SendMessageW(form->handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    EXPECT_STREQ(tipText,
                 L"Original: Line one\u21A4\u21B5Line two\nPlaceholders: lost \\r\\n; added \\n");

    // Delete before the pane's break takes the character after it; Backspace after it takes
    // the break with its mark.
    ::SendMessageW(text, EM_SETSEL, 5, 5);
    ::SendMessageW(text, WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(texts()[1], "Eins\nwei");
    ::SendMessageW(text, EM_SETSEL, 7, 7);
    type(L"\b");
    EXPECT_EQ(texts()[1], "Einswei");
    // A character the code page cannot hold is refused, as in the cell.
    type(L"\u03A9");
    EXPECT_EQ(texts()[1], "Einswei");
    EXPECT_EQ(textOf(text), L"Einswei");

    // The pane's typing is one step of the window's undo.
    undo();
    EXPECT_EQ(texts()[1], "Line one\r\nLine two");
    EXPECT_EQ(textOf(text), textOf(pane.sourceView()));
    EXPECT_FALSE(form->session().canUndo());

    // The cell's typing shows in the pane.
    ::SetFocus(editor());
    ::SendMessageW(editor(), WM_KEYDOWN, VK_UP, 1);
    ::SendMessageW(editor(), WM_CHAR, L'Q', 1);
    EXPECT_EQ(textOf(pane.title()), L"Item 0");
    EXPECT_EQ(textOf(text), L"Q");
    EXPECT_EQ(textOf(pane.placeholderResult()), L"\u26A0 Placeholders: lost %d");

    // F2 in the pane hides it and gives the focus back to the texts; the design controls never
    // moved.
    ::SetFocus(text);
    ASSERT_EQ(::GetFocus(), text);
    EXPECT_TRUE(shortcut(VK_F2, text));
    EXPECT_FALSE(pane.shown());
    EXPECT_EQ(::GetFocus(), editor());
    for (std::size_t i = 0; i < designControls.size(); ++i)
        EXPECT_TRUE(sameRect(windowRect(designControls[i]), before[i])) << i;
}

}  // namespace
}  // namespace zarn::test
