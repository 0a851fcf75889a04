// The Windows window in process: the real TForm1, its controls found by their handles, driven
// by the messages a user's clicks and keys send; its open dialog and message boxes answered by
// DialogAnswers as they come up.
#include <windows.h>
// (the common controls need windows.h first)
#include <commctrl.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CommandProgress.h"
#include "DialogAnswers.h"
#include "Fixtures.h"
#include "ResError.h"
#include "SystemErrors.h"
#include "UResText.h"
#include "Win32Text.h"
#include "ShownWindowTest.h"
#include "WindowDriving.h"

namespace zarn::test {
namespace {

using win::TForm1;

RECT clientOf(HWND window) {
    RECT rect{};
    ::GetClientRect(window, &rect);
    return rect;
}

std::wstring wide(const std::string& utf8) { return toUtf16(utf8); }

bool nameExists(const std::filesystem::path& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Makes `link` a symbolic link to the existing file `target`, as a user or another program
// would: by Windows' own call where it makes one, else by the Unix `ln`, which Wine starts
// like any program (its CreateSymbolicLinkW reports success and makes nothing). False when
// neither can.
bool makeSymbolicLink(const std::filesystem::path& link, const std::filesystem::path& target) {
    if (::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                              SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        nameExists(link)) {
        return true;
    }
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (unixFileName == nullptr) return false;  // Windows itself, without the right to link
    const auto unixName = [&](const std::filesystem::path& path) {
        char* name = unixFileName(path.c_str());
        std::wstring result = name == nullptr ? L"" : wide(name);
        ::HeapFree(::GetProcessHeap(), 0, name);
        return result;
    };
    std::wstring command = L"ln -s \"" + unixName(target) + L"\" \"" + unixName(link) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // A Unix process gives Wine no exit to wait for: wait for the link itself (the test's time
    // limit ends a wait for a link that never comes).
    while (!nameExists(link)) ::Sleep(10);
    return true;
}

class WindowTest : public ShownWindowTest {
protected:
    HWND list() const { return form->SG1->handle(); }
    HWND editor() const { return form->SG1->editor(); }
    int rowCount() const { return static_cast<int>(::SendMessageW(list(), LVM_GETITEMCOUNT, 0, 0)); }

    // A cell as the table shows it (asked of the list view, which asks the window).
    std::wstring cell(int row, int column) const {
        wchar_t text[1024] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 1024;
        ::SendMessageW(list(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        return text;
    }
    std::wstring headerLabel(int column) const {
        wchar_t text[64] = {};
        LVCOLUMNW spec{};
        spec.mask = LVCF_TEXT;
        spec.pszText = text;
        spec.cchTextMax = 64;
        ::SendMessageW(list(), LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&spec));
        return text;
    }
    int columnWidth(int column) const {
        return static_cast<int>(::SendMessageW(list(), LVM_GETCOLUMNWIDTH, column, 0));
    }

    // Clicks a button; the dialogs it shows are answered by `answers`, and every one was used.
    void click(HWND button, DialogAnswers& answers) {
        ::SendMessageW(button, BM_CLICK, 0, 0);
        EXPECT_EQ(answers.unused(), 0u) << "a dialog that was to be answered did not come up";
    }

    // Opens `path` through the open dialog; returns what the dialogs showed.
    std::vector<DialogAnswers::Seen> open(const std::string& path) {
        DialogAnswers answers;
        answers.choose(wide(path)).ok();
        click(form->btnOpenRes, answers);
        return answers.seen;
    }
    std::vector<DialogAnswers::Seen> save() {
        DialogAnswers answers;
        answers.ok();
        click(form->btnSaveRes, answers);
        return answers.seen;
    }

    void type(const std::wstring& keys) {
        for (const wchar_t key : keys) ::SendMessageW(editor(), WM_CHAR, key, 1);
    }
    void press(UINT key) { ::SendMessageW(editor(), WM_KEYDOWN, key, 1); }
    // Ctrl held down or let go, as the keyboard state tells the window.
    static void holdControl(bool down) {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = down ? 0x80 : 0;
        ::SetKeyboardState(keys);
    }
    // A key pressed in the text editor, offered to the window's shortcuts; true when one took it.
    bool shortcut(WPARAM key) { return form->handleShortcut(keyDown(editor(), key)); }
    std::pair<DWORD, DWORD> selection() const {
        DWORD start = 0;
        DWORD end = 0;
        ::SendMessageW(editor(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    // What the Find or Replace dialog sends on Find Next, Replace and Replace All.
    void findRequest(DWORD flags, const std::wstring& needle,
                     const std::wstring& replacement = L"") {
        std::wstring what = needle;
        std::wstring with = replacement;
        FINDREPLACEW find{};
        find.lStructSize = sizeof find;
        find.Flags = flags;
        find.lpstrFindWhat = what.data();
        find.lpstrReplaceWith = with.data();
        ::SendMessageW(form->handle(), win::FindControls::requestMessage(), 0,
                       reinterpret_cast<LPARAM>(&find));
    }
    // F3, or Shift+F3, pressed in `where`.
    bool pressF3(HWND where, bool shift = false) {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(keys);
        const bool handled = form->handleShortcut(keyDown(where, VK_F3));
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
        return handled;
    }
    std::wstring findStatus() const { return textOf(form->statusStrip().findStatus()); }
    std::wstring editCount() const { return textOf(form->statusStrip().editCount()); }

};

void expectNotice(const DialogAnswers::Seen& seen, const std::wstring& text) {
    EXPECT_EQ(seen.title, kTitle);
    EXPECT_EQ(seen.text, text);
    EXPECT_EQ(seen.icon, nullptr);
    EXPECT_EQ(seen.buttons, 1);
}

void expectError(const DialogAnswers::Seen& seen, const std::string& message) {
    EXPECT_EQ(seen.title, kTitle);
    EXPECT_EQ(seen.text, wide(message) + L".");
    EXPECT_EQ(seen.icon, ::LoadIconW(nullptr, IDI_HAND));
    EXPECT_EQ(seen.buttons, 1);
}

TEST_F(WindowTest, StartsWithTheVersionInItsCaptionAndAnEmptyTable) {
    EXPECT_EQ(textOf(form->handle()), L"Orsk Zarn Res Text Edit v.1.0.0.0");
    wchar_t className[32] = {};
    ::GetClassNameW(form->handle(), className, 32);
    EXPECT_STREQ(className, L"TForm1");

    EXPECT_EQ(textOf(form->btnOpenRes), L"Open RES");
    EXPECT_EQ(textOf(form->btnSaveRes), L"Save RES");
    EXPECT_EQ(textOf(form->btnAbout), L"About");
    EXPECT_TRUE(::IsWindowEnabled(form->btnOpenRes));
    EXPECT_FALSE(::IsWindowEnabled(form->btnSaveRes));
    EXPECT_FALSE(form->holdsSource());

    // The header row and one empty row; five columns, the header blank until an Open.
    EXPECT_EQ(rowCount(), 1);
    const int widths[] = {48, 48, 48, 48, 560};
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(columnWidth(column), widths[column]) << column;
        EXPECT_EQ(headerLabel(column), L"") << column;
        EXPECT_EQ(cell(0, column), L"") << column;
    }
    RECT row{};
    row.left = LVIR_BOUNDS;
    ::SendMessageW(list(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(row.bottom - row.top, 16);

    // The editor is shown over the text cell of the first row.
    EXPECT_TRUE(::IsWindowVisible(editor()));
    RECT textCell{};
    textCell.top = 4;
    textCell.left = LVIR_BOUNDS;
    ::SendMessageW(list(), LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&textCell));
    const RECT editorPlace = placeOf(editor());
    EXPECT_GE(editorPlace.left, textCell.left);
    EXPECT_LE(editorPlace.bottom, textCell.bottom);
    EXPECT_GE(editorPlace.top, textCell.top);
}

TEST_F(WindowTest, ShowsOnlyTheListPageAndKeepsTheLogOutOfReach) {
    EXPECT_EQ(::SendMessageW(form->PageControl1, TCM_GETITEMCOUNT, 0, 0), 1);
    wchar_t label[32] = {};
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = label;
    tab.cchTextMax = 32;
    ::SendMessageW(form->PageControl1, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tab));
    EXPECT_STREQ(label, L"List It");
    EXPECT_EQ(textOf(form->TabSheet1), L"Read It");
    EXPECT_EQ(textOf(form->TabSheet2), L"List It");
    EXPECT_TRUE(::IsWindowVisible(form->TabSheet2));
    EXPECT_FALSE(::IsWindowVisible(form->TabSheet1));
    EXPECT_FALSE(::IsWindowVisible(form->Memo1));

    const LONG_PTR memoStyle = ::GetWindowLongPtrW(form->Memo1, GWL_STYLE);
    EXPECT_TRUE(memoStyle & ES_READONLY);
    EXPECT_TRUE(memoStyle & ES_MULTILINE);
    EXPECT_TRUE(memoStyle & WS_VSCROLL);
    EXPECT_FALSE(memoStyle & WS_HSCROLL);
    EXPECT_EQ(textOf(form->Memo1), L"");

    // Tab walks Open, the table and About (Save is disabled); the log is never among them.
    std::vector<HWND> order;
    HWND control = form->btnOpenRes;
    for (int i = 0; i < 4; ++i) {
        order.push_back(control);
        control = ::GetNextDlgTabItem(form->handle(), control, FALSE);
    }
    EXPECT_EQ(order, (std::vector<HWND>{form->btnOpenRes, list(), form->btnAbout, form->btnOpenRes}));
}

TEST_F(WindowTest, KeepsItsMarginsWhenResized) {
    RECT window{};
    ::GetWindowRect(form->handle(), &window);
    EXPECT_EQ(window.left, 190);
    EXPECT_EQ(window.top, 108);

    const auto checkLayout = [this](int width, int height) {
        const RECT client = clientOf(form->handle());
        EXPECT_EQ(client.right, width);
        EXPECT_EQ(client.bottom, height);
        const RECT open = placeOf(form->btnOpenRes);
        EXPECT_EQ(open.left, 2);
        EXPECT_EQ(open.top, 2);
        EXPECT_EQ(open.right - open.left, 75);
        EXPECT_EQ(open.bottom - open.top, 25);
        const RECT saveButton = placeOf(form->btnSaveRes);
        EXPECT_EQ(saveButton.left, 108);
        EXPECT_EQ(saveButton.top, 2);
        const RECT about = placeOf(form->btnAbout);
        EXPECT_EQ(about.right, width - 3);
        EXPECT_EQ(about.right - about.left, 75);
        EXPECT_EQ(about.top, 2);
        const RECT pages = placeOf(form->PageControl1);
        EXPECT_EQ(pages.left, 0);
        EXPECT_EQ(pages.top, 30);
        EXPECT_EQ(pages.right, width - 1);
        EXPECT_EQ(pages.bottom, height - 1);
        // The table fills its page but for 2 pixels left, top and bottom.
        const RECT page = clientOf(form->TabSheet2);
        const RECT table = placeOf(list());
        EXPECT_EQ(table.left, 2);
        EXPECT_EQ(table.top, 2);
        EXPECT_EQ(table.right, page.right);
        EXPECT_EQ(table.bottom, page.bottom - 2);
        const RECT memo = placeOf(form->Memo1);
        EXPECT_EQ(memo.right - memo.left, 209);
        EXPECT_EQ(memo.bottom, clientOf(form->TabSheet1).bottom - 2);
    };
    SCOPED_TRACE("design size");
    checkLayout(792, 486);

    ::SetWindowPos(form->handle(), nullptr, 0, 0, window.right - window.left + 200,
                   window.bottom - window.top + 120, SWP_NOMOVE | SWP_NOZORDER);
    SCOPED_TRACE("resized");
    checkLayout(992, 606);
}

TEST_F(WindowTest, KeepsTheFourNumberColumnsAtTheirWidth) {
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(list(), LVM_GETHEADER, 0, 0));
    for (int column = 0; column < 5; ++column) {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = 100;
        ::SendMessageW(header, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(columnWidth(0), 48);
    EXPECT_EQ(columnWidth(3), 48);
    EXPECT_EQ(columnWidth(4), 100);  // the text column's divider moves
}

TEST_F(WindowTest, OpensThroughTheDialogListsExportsAndSaves) {
    const std::string texts = textContainer({"Hello", "World!", "x"});
    const std::string path = program.put("gametext.res", texts);

    const auto seen = open(path);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, L"Locate res file to edit");
    EXPECT_EQ(seen[0].filters, (std::vector<std::wstring>{L"All RES Files (*.res)",
                                                          L"Image RES Files (*pic.res)",
                                                          L"Text RES Files (*text.res)"}));
    EXPECT_EQ(seen[0].filter, 0);
    expectNotice(seen[1], L"Done");
    EXPECT_TRUE(::IsWindowEnabled(form->btnSaveRes));
    EXPECT_TRUE(form->holdsSource());

    // Data start 22: three rows.
    EXPECT_EQ(headerLabel(0), L"Index");
    EXPECT_EQ(headerLabel(3), L"Size");
    EXPECT_EQ(headerLabel(4), L"");
    ASSERT_EQ(rowCount(), 3);
    const std::vector<std::vector<std::wstring>> rows = {
        {L"0", L"22", L"22", L"6", L"Hello"},
        {L"1", L"6", L"28", L"7", L"World!"},
        {L"2", L"13", L"35", L"2", L"x"},
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column) {
            EXPECT_EQ(cell(row, column), rows[row][column]) << row << ", " << column;
        }
    }
    EXPECT_EQ(readFile(program.exportPath("0000.txt")), std::string("Hello\0", 6));
    EXPECT_EQ(readFile(program.exportPath("0002.txt")), std::string("x\0", 2));
    // The log's page, if it were shown, holds the trace.
    EXPECT_EQ(textOf(form->Memo1), L"");
    ::ShowWindow(form->TabSheet1, SW_SHOW);
    EXPECT_EQ(textOf(form->Memo1),
              L"TypeCode: 513\r\nTotal Items: 4\r\nFirst Item Pos: 22\r\n"
              L"Next Item: Offset: 6 Pos: 28\r\nNext Item: Offset: 13 Pos: 35\r\n"
              L"Next Item: Offset: 15 Pos: 37\r\n");
    ::ShowWindow(form->TabSheet1, SW_HIDE);

    // The first text is in the editor, whole selected: typing replaces it, and every key is
    // stored at once.
    EXPECT_EQ(textOf(editor()), L"Hello");
    type(L"Hi");
    EXPECT_EQ(form->table().rows[0].text, "Hi");
    EXPECT_EQ(cell(0, 4), L"Hi");

    const auto saved = save();
    const std::string output = (program.root() / "dat" / "gametext.res").string();
    ASSERT_EQ(saved.size(), 1u);
    expectNotice(saved[0], L"Output File Ready: " + wide(output));
    EXPECT_FALSE(::IsWindowEnabled(form->btnSaveRes));
    EXPECT_EQ(readFile(output), textContainer({"Hi", "World!", "x"}) + std::string(1, '\0'));
    // The table shows the written layout; the editor the stored text with its zero byte.
    EXPECT_EQ(cell(0, 3), L"3");
    EXPECT_EQ(cell(1, 1), L"3");
    EXPECT_EQ(cell(1, 2), L"25");
    EXPECT_EQ(textOf(editor()), L"Hi\u2205");  // the zero byte's mark
    EXPECT_FALSE(form->session().isEdited(0));  // the saved texts are the new originals
}

TEST_F(WindowTest, TheDialogOffersTheLastConfirmedNameAndFilter) {
    const std::string first = program.put("one text.res", textContainer({"a"}));
    {
        DialogAnswers answers;
        answers.choose(wide(first), 2).ok();
        click(form->btnOpenRes, answers);
    }
    DialogAnswers answers;
    answers.cancel().ok();
    click(form->btnOpenRes, answers);
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_NE(answers.seen[0].text.find(L"one text.res"), std::wstring::npos) << answers.seen[0].text;
    EXPECT_EQ(answers.seen[0].filter, 2);
    expectNotice(answers.seen[1], L"Failed to find a res file");
    // The cancelled showing changed nothing.
    EXPECT_EQ(form->openDialog().FileName(), wide(first));
    EXPECT_EQ(form->openDialog().FilterIndex(), 3u);
    EXPECT_TRUE(::IsWindowEnabled(form->btnSaveRes));
    EXPECT_EQ(cell(0, 4), L"a");
}

TEST_F(WindowTest, ACancelledOpenSaysSoAndChangesNothing) {
    DialogAnswers answers;
    answers.cancel().ok();
    click(form->btnOpenRes, answers);
    ASSERT_EQ(answers.seen.size(), 2u);
    expectNotice(answers.seen[1], L"Failed to find a res file");
    EXPECT_EQ(headerLabel(0), L"");
    EXPECT_EQ(rowCount(), 1);
    EXPECT_FALSE(::IsWindowEnabled(form->btnSaveRes));
    EXPECT_FALSE(form->holdsSource());
}

TEST_F(WindowTest, EditorKeys) {
    open(program.put("keys text.res", textContainer({"Hello", "World"})));
    ASSERT_EQ(::GetFocus(), editor());

    // Enter selects or deselects the whole text; Escape undoes nothing.
    EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{5}));
    press(VK_RETURN);
    EXPECT_EQ(selection(), std::make_pair(DWORD{5}, DWORD{5}));
    type(L"!");
    press(VK_ESCAPE);
    ::SendMessageW(editor(), WM_CHAR, 0x1B, 1);
    EXPECT_EQ(textOf(editor()), L"Hello!");
    EXPECT_EQ(form->table().rows[0].text, "Hello!");
    press(VK_RETURN);
    EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{6}));

    // Down moves the editor to the next row's text, whole selected.
    press(VK_DOWN);
    EXPECT_EQ(form->SG1->currentRow(), 1);
    EXPECT_EQ(textOf(editor()), L"World");
    EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{5}));

    // A character the code page cannot hold is refused; the text stays as it was.
    type(L"\u4E00");
    EXPECT_EQ(form->table().rows[1].text, "World");
    EXPECT_EQ(textOf(editor()), L"World");

    // A click into a row's text makes it current; Ctrl+Home and Ctrl+End go to the ends.
    RECT first{};
    first.top = 4;
    first.left = LVIR_BOUNDS;
    ::SendMessageW(list(), LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    ::SendMessageW(list(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.left + 20, first.top + 4));
    EXPECT_EQ(form->SG1->currentRow(), 0);
    EXPECT_EQ(::GetFocus(), editor());
    holdControl(true);
    press(VK_END);
    EXPECT_EQ(form->SG1->currentRow(), 1);
    press(VK_HOME);
    EXPECT_EQ(form->SG1->currentRow(), 0);
    holdControl(false);

    // Tab leaves the table for the next control.
    press(VK_TAB);
    EXPECT_EQ(::GetFocus(), form->btnSaveRes);
}

TEST_F(WindowTest, AboutNamesTheAuthorAndTheRightsHolder) {
    DialogAnswers answers;
    answers.ok();
    click(form->btnAbout, answers);
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].title, L"Information");
    EXPECT_EQ(answers.seen[0].icon, ::LoadIconW(nullptr, IDI_ASTERISK));
    EXPECT_NE(answers.seen[0].text.find(L"Orsk Zarn"), std::wstring::npos);
    EXPECT_NE(answers.seen[0].text.find(L'\n'), std::wstring::npos);
}

// The Open's failures: the error box with the exact message, what stays, the Save button.
TEST_F(WindowTest, OpenFailuresShowTheErrorBox) {
    struct Case {
        const char* what;
        std::string file;       // relative to the program folder
        std::string bytes;      // put there unless empty
        std::string message;    // the error's message; "" for the create failure of dat\0000
        int rowsAfter;
    };
    const std::string missing = (program.root() / "missing.res").string();
    const std::vector<Case> cases = {
        {"a file that does not exist", "missing.res", "",
         cannotOpenFile(missing, kNoSuchFile).what(), 1},
        {"a header cut short", "short.res", std::string("\x01\x02\x16\x00", 4), kStreamReadError, 1},
        {"an item past the end", "cut text.res", textContainer({"Hello", "World"}).substr(0, 22),
         kStreamReadError, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string path = test.bytes.empty() ? (program.root() / test.file).string()
                                                    : program.put(test.file, test.bytes);
        DialogAnswers answers;
        answers.choose(wide(path)).ok();
        click(form->btnOpenRes, answers);
        ASSERT_EQ(answers.seen.size(), 2u);
        expectError(answers.seen[1], test.message);
        EXPECT_FALSE(::IsWindowEnabled(form->btnSaveRes));
        EXPECT_EQ(rowCount(), test.rowsAfter);
        EXPECT_EQ(headerLabel(0), L"Index");
    }
}

TEST_F(WindowTest, OpenFailsWhereTheExportCannotBeWritten) {
    const std::string texts = program.put("game text.res", textContainer({"Hello"}));
    const std::string pics = program.put("gamepic.res", imageContainer({"PCXDATA"}));

    std::filesystem::remove(program.root() / "palette.bin");
    auto seen = open(pics);
    ASSERT_EQ(seen.size(), 2u);
    expectError(seen[1], cannotOpenFile(program.folders().paletteFile, kNoSuchFile).what());
    // The picture keeps its bytes without a palette.
    EXPECT_EQ(readFile(program.exportPath("0000.pcx")), "PCXDATA");

    std::filesystem::remove_all(program.root() / "dat");
    seen = open(texts);
    ASSERT_EQ(seen.size(), 2u);
    expectError(seen[1], cannotCreateFile(program.exportPath("0000.txt").string(), kNoSuchFolder).what());
    EXPECT_EQ(cell(0, 4), L"");  // the row whose export failed gets no text
    EXPECT_FALSE(::IsWindowEnabled(form->btnSaveRes));
}

TEST_F(WindowTest, SaveFailuresLeaveSaveEnabled) {
    const std::string path = program.put("game text.res", textContainer({"Hello"}));
    open(path);

    // Another program holds the output open without sharing.
    const std::string output = program.exportPath("game text.res").string();
    HANDLE other = ::CreateFileW(wide(output).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    auto seen = save();
    ::CloseHandle(other);
    ASSERT_EQ(seen.size(), 1u);
    expectError(seen[0], cannotCreateFile(output, kBusy).what());
    EXPECT_TRUE(::IsWindowEnabled(form->btnSaveRes));
    EXPECT_EQ(cell(0, 3), L"6");  // the table is as it was

    // The source chosen inside the export folder: it is held, so it is never the output.
    const std::string inside = program.put("dat/inside text.res", textContainer({"Hi"}));
    open(inside);
    seen = save();
    ASSERT_EQ(seen.size(), 1u);
    expectError(seen[0], cannotCreateFile(inside, kBusy).what());
    EXPECT_EQ(readFile(inside), textContainer({"Hi"}));

    // The chosen file is gone: Save asks for an Open first.
    form.reset();
    std::filesystem::remove(inside);
    form = std::make_unique<TForm1>(program.folders());
    {
        DialogAnswers answers;
        answers.choose(wide(inside)).ok();
        click(form->btnOpenRes, answers);
        ASSERT_EQ(answers.seen.size(), 2u);
        expectError(answers.seen[1], cannotOpenFile(inside, kNoSuchFile).what());
    }
    ::EnableWindow(form->btnSaveRes, TRUE);  // as after an earlier completed Open
    seen = save();
    ASSERT_EQ(seen.size(), 1u);
    expectNotice(seen[0], L"Silly Person, you must open as RES file first");
}

TEST_F(WindowTest, HoldsTheContainerAgainstWritersUntilClosed) {
    const std::string path = program.put("held text.res", textContainer({"Hello"}));
    open(path);
    const auto tryWrite = [&] {
        HANDLE writer = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = writer == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
        if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
        return error;
    };
    EXPECT_EQ(tryWrite(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Readers are welcome.
    HANDLE reader = ::CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    ::CloseHandle(reader);

    ::SendMessageW(form->handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(form->handle()));
    EXPECT_EQ(tryWrite(), 0u);
}

// A link in dat\ to a file elsewhere, made from outside (under Wine a Unix link looks like the
// file it points to): the Open replaces the link by its export file, and the file keeps its
// bytes.
TEST_F(WindowTest, AnExportFileThatIsALinkIsReplacedNeverWrittenThrough) {
    const std::string path = program.put("linked text.res", textContainer({"Hello", "World"}));
    const std::string elsewhere = program.put("elsewhere.txt", "precious");
    if (!makeSymbolicLink(program.exportPath("0001.txt"), elsewhere)) {
        GTEST_SKIP() << "no symbolic link can be made here";
    }
    const auto seen = open(path);
    ASSERT_EQ(seen.size(), 2u);
    expectNotice(seen[1], L"Done");
    EXPECT_EQ(readFile(elsewhere), "precious");
    EXPECT_EQ(readFile(program.exportPath("0001.txt")), std::string("World\0", 6));
}

TEST_F(WindowTest, CtrlOOpensAndCtrlSSavesFromTheTexts) {
    const std::string path = program.put("keys text.res", textContainer({"Hello"}));
    holdControl(true);
    {
        DialogAnswers answers;
        answers.choose(wide(path)).ok();
        EXPECT_TRUE(shortcut('O'));
        EXPECT_EQ(answers.unused(), 0u);
        ASSERT_EQ(answers.seen.size(), 2u);
        expectNotice(answers.seen[1], L"Done");
    }
    {
        DialogAnswers answers;
        answers.ok();
        EXPECT_TRUE(shortcut('S'));
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0].text.rfind(L"Output File Ready: ", 0), 0u);
    }
    // Save is disabled now: Ctrl+S does nothing (no dialog comes up).
    {
        DialogAnswers answers;
        EXPECT_TRUE(shortcut('S'));
        EXPECT_TRUE(answers.seen.empty());
    }
    holdControl(false);
    EXPECT_FALSE(shortcut('O'));  // O alone is a letter for the text
}

TEST_F(WindowTest, AnImageContainerListsItsItemsWithoutTextAndSavesThemUnchanged) {
    const std::string source = imageContainer({"PCXDATA", "Q", "MOREPIXELS"});
    const std::string path = program.put("gamepic.res", source);
    const auto seen = open(path);
    ASSERT_EQ(seen.size(), 2u);
    expectNotice(seen[1], L"Done");
    ASSERT_EQ(rowCount(), 3);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(cell(row, 4), L"") << row;
    EXPECT_EQ(readFile(program.exportPath("0000.pcx")), "PCXDATA" + program.palette());
    EXPECT_FALSE(std::filesystem::exists(program.exportPath("0001.pcx")));  // one byte: no picture
    // The text cells take no typing.
    EXPECT_TRUE(::GetWindowLongPtrW(editor(), GWL_STYLE) & ES_READONLY);

    const auto saved = save();
    ASSERT_EQ(saved.size(), 1u);
    const std::string output = program.exportPath("gamepic.res").string();
    EXPECT_EQ(saved[0].text.rfind(L"Output File Ready: " + wide(output), 0), 0u) << saved[0].text;
    EXPECT_EQ(readFile(output).substr(0, source.size()), source);
}

TEST_F(WindowTest, MarksInvisibleBytesAndUndoesAcrossCells) {
    open(program.put("marks text.res", textContainer({"one\ntwo\t\x01", "Hello"})));
    EXPECT_EQ(cell(0, 4), L"one\u21B5two\u21E5\u2801");
    EXPECT_EQ(textOf(editor()), L"one\u21B5two\u21E5\u2801");

    // Typing a mark types its byte; the row counts as edited.
    press(VK_RETURN);  // the caret to the end
    type(L"\u21A4");
    EXPECT_EQ(form->table().rows[0].text, "one\ntwo\t\x01\r");
    EXPECT_TRUE(form->session().isEdited(0));

    press(VK_DOWN);
    type(L"Bye");
    EXPECT_EQ(form->table().rows[1].text, "Bye");
    // Hovering over the edited row shows its original, as the table shows texts.
    wchar_t tipText[256] = {};
    NMLVGETINFOTIPW tip{};
    tip.hdr.hwndFrom = list();
    tip.hdr.code = LVN_GETINFOTIPW;
    tip.pszText = tipText;
    tip.cchTextMax = 256;
    tip.iItem = 0;
    ::SendMessageW(form->handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    // The added carriage return is a line break the original lacks.
    EXPECT_STREQ(tipText, L"Original: one\u21B5two\u21E5\u2801\nPlaceholders: added \\r");

    holdControl(true);
    // Ctrl+Z takes back this cell's typing, then the other cell's; Ctrl+Y brings it back.
    EXPECT_TRUE(shortcut('Z'));
    EXPECT_EQ(form->table().rows[1].text, "Hello");
    EXPECT_EQ(textOf(editor()), L"Hello");
    EXPECT_TRUE(shortcut('Z'));
    EXPECT_EQ(form->table().rows[0].text, "one\ntwo\t\x01");
    EXPECT_FALSE(form->session().isEdited(0));
    EXPECT_TRUE(shortcut('Y'));
    EXPECT_EQ(form->table().rows[0].text, "one\ntwo\t\x01\r");
    holdControl(false);
}

TEST_F(WindowTest, TheCodePageChangesWhatIsShownNeverTheBytes) {
    open(program.put("pages text.res", textContainer({"\xC0\xE1"})));
    ASSERT_TRUE(form->chooseCodePage("windows-1252"));
    EXPECT_EQ(cell(0, 4), L"\u00C0\u00E1");
    EXPECT_EQ(textOf(form->btnCodePage), L"windows-1252");
    ASSERT_TRUE(form->chooseCodePage("1251"));
    EXPECT_EQ(textOf(form->btnCodePage), L"windows-1251");
    EXPECT_EQ(cell(0, 4), L"\u0410\u0431");
    EXPECT_EQ(textOf(editor()), L"\u0410\u0431");
    EXPECT_EQ(form->table().rows[0].text, "\xC0\xE1");
    EXPECT_FALSE(form->session().isEdited(0));
    // What the page holds can be typed; the Latin page's letters no longer can.
    press(VK_RETURN);
    type(L"\u0416\u00E9");
    EXPECT_EQ(form->table().rows[0].text, "\xC0\xE1\xC6");
    EXPECT_FALSE(form->chooseCodePage("utf-8"));
    // Not in the tab order: the design's order stays.
    EXPECT_FALSE(::GetWindowLongPtrW(form->btnCodePage, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(WindowTest, FindsAndReplacesThroughTheSystemsFindDialog) {
    open(program.put("find text.res", textContainer({"Gold coins", "gold", "Silver"})));
    ASSERT_TRUE(form->chooseCodePage("windows-1252"));

    // The dialog comes up modeless, and says when it goes.
    form->showFindDialog(true);
    ASSERT_NE(form->findDialog(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(form->findDialog()));

    const auto request = [this](DWORD flags, const wchar_t* needle, const wchar_t* replacement) {
        findRequest(flags, needle, replacement);
    };
    ::SendMessageW(editor(), EM_SETSEL, 0, 0);  // the search goes on from the caret
    request(FR_FINDNEXT | FR_DOWN, L"gold", L"");
    EXPECT_EQ(form->SG1->currentRow(), 0);
    EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{4}));
    EXPECT_EQ(findStatus(), L"Match 1 of 2");
    request(FR_FINDNEXT | FR_DOWN, L"gold", L"");
    EXPECT_EQ(form->SG1->currentRow(), 1);
    request(FR_FINDNEXT | FR_DOWN, L"gold", L"");  // round to the first again
    EXPECT_EQ(form->SG1->currentRow(), 0);
    request(FR_FINDNEXT | FR_DOWN | FR_MATCHCASE, L"gold", L"");
    EXPECT_EQ(form->SG1->currentRow(), 1);

    // Replace: the selected occurrence, then on to the next.
    request(FR_REPLACE | FR_DOWN, L"gold", L"lead");
    EXPECT_EQ(form->table().rows[1].text, "lead");
    EXPECT_EQ(form->SG1->currentRow(), 0);

    {
        // The texts the code page cannot hold the replacement in are named in a notice.
        DialogAnswers answers;
        answers.ok();
        request(FR_REPLACEALL | FR_DOWN, L"coins", L"\u0416");
        ASSERT_EQ(answers.seen.size(), 1u);
        expectNotice(answers.seen[0], L"Not replaced in 1 texts: the code page windows-1252 "
                                      L"cannot hold the replacement there. Indexes: 0.");
        EXPECT_EQ(findStatus(), L"Replaced 0 in 0 texts");
    }
    {
        // The code page holds it everywhere: the status says so, no box comes up.
        DialogAnswers answers;
        request(FR_REPLACEALL | FR_DOWN, L"e", L"E");
        EXPECT_TRUE(answers.seen.empty());
        EXPECT_EQ(findStatus(), L"Replaced 2 in 2 texts");
    }
    request(FR_FINDNEXT | FR_DOWN, L"copper", L"");
    EXPECT_EQ(findStatus(), L"No matches");
    EXPECT_EQ(textsOf(form->table()), (std::vector<std::string>{"Gold coins", "lEad", "SilvEr"}));
    // Replace All is one undo step; an undo clears what the status said of the texts.
    form->SG1->undo();
    EXPECT_EQ(textsOf(form->table()), (std::vector<std::string>{"Gold coins", "lead", "Silver"}));
    EXPECT_EQ(findStatus(), L"");

    ::SendMessageW(form->findDialog(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(form->findDialog(), nullptr);

    // What is selected in the text is offered as what to find; a whole text selected is not.
    form->SG1->goToRow(0);
    ::SendMessageW(editor(), EM_SETSEL, 5, 10);
    form->showFindDialog(false);
    EXPECT_EQ(textOf(::GetDlgItem(form->findDialog(), edt1)), L"coins");
    ::SendMessageW(editor(), EM_SETSEL, 0, -1);
    form->showFindDialog(false);
    EXPECT_EQ(textOf(::GetDlgItem(form->findDialog(), edt1)), L"coins");
}

TEST_F(WindowTest, CtrlGGoesToAnIndex) {
    open(program.put("many text.res", textContainer({"a", "b", "c", "d"})));
    DialogAnswers answers;
    answers.enter(L"2").enter(L"99");
    form->goToIndex();
    EXPECT_EQ(form->SG1->currentRow(), 2);
    EXPECT_EQ(textOf(editor()), L"c");
    EXPECT_EQ(::GetFocus(), editor());
    form->goToIndex();  // no such index: the row stays
    EXPECT_EQ(form->SG1->currentRow(), 2);
    EXPECT_EQ(findStatus(), L"No item with index 99");
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_EQ(answers.seen[0].title, L"Go to index");
}

// "Edited texts: N" in the free room of the top row, between the code page button and About,
// counting on typing, undo and redo, replace, Open and Save.
TEST_F(WindowTest, CountsTheEditedTextsBesideTheDesignControls) {
    EXPECT_EQ(editCount(), L"Edited texts: 0");
    const auto checkPlace = [this](int width) {
        SCOPED_TRACE(width);
        const RECT count = placeOf(form->statusStrip().editCount());
        const RECT status = placeOf(form->statusStrip().findStatus());
        EXPECT_EQ(count.right, width - 82);  // as in the Qt window: 580 to 710 at the design size
        EXPECT_GE(status.left, placeOf(form->btnCodePage).right);
        EXPECT_LE(status.right, count.left);
        EXPECT_LE(count.right, placeOf(form->btnAbout).left);
        EXPECT_EQ(count.top, 2);
    };
    checkPlace(792);
    RECT window{};
    ::GetWindowRect(form->handle(), &window);
    ::SetWindowPos(form->handle(), nullptr, 0, 0, window.right - window.left + 200,
                   window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
    checkPlace(992);
    // Narrower than the code page button and the count need: the count gives way.
    ::SetWindowPos(form->handle(), nullptr, 0, 0, window.right - window.left - 300,
                   window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_FALSE(::IsWindowVisible(form->statusStrip().editCount()));
    EXPECT_FALSE(::IsWindowVisible(form->statusStrip().findStatus()));
    ::SetWindowPos(form->handle(), nullptr, 0, 0, window.right - window.left,
                   window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(::IsWindowVisible(form->statusStrip().editCount()));

    const std::string path = program.put("count text.res", textContainer({"a", "b", "c"}));
    open(path);
    type(L"x");  // the whole text is selected: typing replaces it
    EXPECT_EQ(editCount(), L"Edited texts: 1");
    press(VK_DOWN);
    type(L"y");
    EXPECT_EQ(editCount(), L"Edited texts: 2");
    // Typed back to its original, a text is no longer edited.
    press(VK_RETURN);
    type(L"b");
    EXPECT_EQ(editCount(), L"Edited texts: 1");
    form->SG1->undo();
    EXPECT_EQ(editCount(), L"Edited texts: 0");
    form->SG1->redo();
    EXPECT_EQ(editCount(), L"Edited texts: 1");
    findRequest(FR_REPLACEALL | FR_DOWN, L"c", L"z");
    EXPECT_EQ(editCount(), L"Edited texts: 2");
    save();
    EXPECT_EQ(editCount(), L"Edited texts: 0");
    type(L"q");
    EXPECT_EQ(editCount(), L"Edited texts: 1");
    open(path);
    EXPECT_EQ(editCount(), L"Edited texts: 0");
}

// The Find and Replace dialogs offer "Match whole word only" and "Look in:": all texts, the
// original texts (found, never replaced), the edited texts, the texts with problems.
TEST_F(WindowTest, FindsWholeWordsAndWhereTheUserLooks) {
    open(program.put("scope text.res",
                     textContainer({"gold", "golden gate", "Gold, silver", "old", "%d coins"})));
    ASSERT_TRUE(form->chooseCodePage("windows-1252"));
    form->showFindDialog(true);
    const HWND dialog = form->findDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, chx1)));  // whole words
    const HWND scopes = ::GetDlgItem(dialog, win::FindControls::kScopeList);
    ASSERT_NE(scopes, nullptr);
    EXPECT_EQ(::SendMessageW(scopes, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(::SendMessageW(scopes, CB_GETCURSEL, 0, 0), 0);
    // The added row lies inside the dialog, below its own controls.
    EXPECT_LE(placeOf(scopes).bottom, clientOf(dialog).bottom);
    EXPECT_GE(placeOf(scopes).top, placeOf(::GetDlgItem(dialog, chx1)).bottom);
    const auto lookIn = [&](int scope) {
        ::SendMessageW(scopes, CB_SETCURSEL, scope, 0);
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(win::FindControls::kScopeList, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(scopes));
    };

    // Whole words: "golden" is no occurrence of "gold".
    ::SendMessageW(editor(), EM_SETSEL, 0, 0);
    findRequest(FR_FINDNEXT | FR_DOWN | FR_WHOLEWORD, L"gold");
    EXPECT_EQ(form->SG1->currentRow(), 0);
    findRequest(FR_FINDNEXT | FR_DOWN | FR_WHOLEWORD, L"gold");
    EXPECT_EQ(form->SG1->currentRow(), 2);
    EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{4}));
    EXPECT_EQ(findStatus(), L"Match 2 of 2");
    // Whole words at the edge: "old" inside "gold" and "golden" is not one; the text "old" is.
    findRequest(FR_FINDNEXT | FR_DOWN | FR_WHOLEWORD, L"old");
    EXPECT_EQ(form->SG1->currentRow(), 3);
    EXPECT_EQ(findStatus(), L"Match 1 of 1");

    // Edited texts only: the text of row 3 becomes "old gold".
    press(VK_RETURN);
    type(L" gold");
    lookIn(2);
    EXPECT_EQ(form->findControls().scope(), EditSession::SearchScope::EditedTexts);
    EXPECT_EQ(findStatus(), L"");
    ::SendMessageW(editor(), EM_SETSEL, 0, 0);
    findRequest(FR_FINDNEXT | FR_DOWN, L"gold");
    EXPECT_EQ(form->SG1->currentRow(), 3);
    EXPECT_EQ(selection(), std::make_pair(DWORD{4}, DWORD{8}));
    EXPECT_EQ(findStatus(), L"Match 1 of 1");
    findRequest(FR_REPLACEALL | FR_DOWN, L"gold", L"lead");
    EXPECT_EQ(findStatus(), L"Replaced 1 in 1 texts");
    EXPECT_EQ(textsOf(form->table()), (std::vector<std::string>{"gold", "golden gate",
                                                                "Gold, silver", "old lead",
                                                                "%d coins"}));

    // The original texts: found in what the Open listed, the cell left as it is, never replaced.
    lookIn(1);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, psh1)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, psh2)));
    // Typing what to find does not offer them again.
    ::SetDlgItemTextW(dialog, edt1, L"lead");
    for (MSG message{}; ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);)
        ::DispatchMessageW(&message);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));  // Find Next
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, psh1)));
    findRequest(FR_FINDNEXT | FR_DOWN, L"lead");
    EXPECT_EQ(findStatus(), L"No matches");
    form->SG1->goToRow(0);
    findRequest(FR_FINDNEXT | FR_DOWN | FR_WHOLEWORD, L"old");
    EXPECT_EQ(form->SG1->currentRow(), 3);
    EXPECT_EQ(textOf(editor()), L"old lead");
    EXPECT_EQ(findStatus(), L"Match 1 of 1");
    findRequest(FR_REPLACEALL | FR_DOWN, L"old", L"new");
    EXPECT_EQ(form->table().rows[3].text, "old lead");

    // With nothing to find, F3 steps through the edited texts, or the texts with problems.
    ::SetDlgItemTextW(dialog, edt1, L"");
    lookIn(3);
    EXPECT_TRUE(pressF3(editor()));
    EXPECT_EQ(findStatus(), L"No texts with problems");
    form->SG1->goToRow(4);
    press(VK_RETURN);
    type(L" left");  // "%d coins left": still its %d
    ::SendMessageW(editor(), EM_SETSEL, 0, 2);
    type(L"x");  // "x coins left" lost its %d
    form->SG1->goToRow(0);
    EXPECT_TRUE(pressF3(::GetDlgItem(dialog, edt1)));
    EXPECT_EQ(form->SG1->currentRow(), 4);
    EXPECT_EQ(findStatus(), L"Problem 1 of 1");
    lookIn(2);
    EXPECT_TRUE(pressF3(editor()));
    EXPECT_EQ(form->SG1->currentRow(), 3);
    EXPECT_EQ(findStatus(), L"Edited text 1 of 2");
    EXPECT_TRUE(pressF3(editor(), /*shift*/ true));
    EXPECT_EQ(form->SG1->currentRow(), 4);
    EXPECT_EQ(findStatus(), L"Edited text 2 of 2");

    // The scope outlives the dialog; F3 then finds what it last looked for.
    ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_EQ(form->findDialog(), nullptr);
    form->showFindDialog(false);
    EXPECT_EQ(::SendDlgItemMessageW(form->findDialog(), win::FindControls::kScopeList,
                                    CB_GETCURSEL, 0, 0),
              2);
    ::SendMessageW(form->findDialog(), WM_COMMAND, IDCANCEL, 0);
    form->findControls().setScope(EditSession::SearchScope::AllTexts);
    form->SG1->goToRow(0);
    ::SendMessageW(editor(), EM_SETSEL, 0, 0);
    EXPECT_TRUE(pressF3(editor()));  // "old", anywhere: the last Replace All's
    EXPECT_EQ(form->SG1->currentRow(), 0);
    EXPECT_EQ(selection(), std::make_pair(DWORD{1}, DWORD{4}));
    EXPECT_EQ(findStatus(), L"Match 1 of 4");
    // Texts listed anew: what the status said of the others is gone.
    open(program.put("other text.res", textContainer({"old"})));
    EXPECT_EQ(findStatus(), L"");
}

// Watches the progress window of a command on this thread as it shows, and the dialogs that
// come up while it is there.
class ProgressWatch {
public:
    ProgressWatch() {
        current_ = this;
        hook_ = ::SetWindowsHookExW(WH_CALLWNDPROC, &ProgressWatch::hook, nullptr,
                                    ::GetCurrentThreadId());
    }
    ~ProgressWatch() {
        ::UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    int shown = 0;
    std::wstring title;
    std::wstring label;
    bool ownerDisabled = false;
    bool dialogOverProgress = false;  // a notice or error box came up while it showed

private:
    static bool isProgress(HWND window) {
        wchar_t name[64] = {};
        ::GetClassNameW(window, name, 64);
        return std::wcscmp(name, win::CommandProgress::kClassName) == 0;
    }
    static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && current_) {
            ProgressWatch& watch = *current_;
            if (call->message == WM_SHOWWINDOW && call->wParam && isProgress(call->hwnd)) {
                ++watch.shown;
                watch.title = textOf(call->hwnd);
                watch.label = textOf(::FindWindowExW(call->hwnd, nullptr, L"STATIC", nullptr));
                const HWND owner = ::GetWindow(call->hwnd, GW_OWNER);
                watch.ownerDisabled = owner && !::IsWindowEnabled(owner);
            } else if (call->message == WM_INITDIALOG &&
                       ::FindWindowW(win::CommandProgress::kClassName, nullptr)) {
                watch.dialogOverProgress = true;
            }
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline ProgressWatch* current_ = nullptr;
    HHOOK hook_ = nullptr;
};

// An Open or Save of many items that runs past the delay shows a modal progress window that
// names the command and the file; it is gone before the notice. A few items show none. (The
// delay is made 0 here: no test waits a second.)
TEST_F(WindowTest, ALongOpenOrSaveShowsTheProgressWindow) {
    struct DelayBack {
        ~DelayBack() { win::CommandProgress::setDelay(win::CommandProgress::kDefaultDelayMs); }
    } delayBack;
    win::CommandProgress::setDelay(0);

    {
        ProgressWatch watch;
        const auto seen = open(program.put("fewtext.res", textContainer({"a", "b", "c"})));
        ASSERT_EQ(seen.size(), 2u);
        expectNotice(seen[1], L"Done");
        EXPECT_EQ(watch.shown, 0);
    }

    const std::vector<std::string> texts(win::CommandProgress::kMinimumItems, "t");
    const std::string many = program.put("manytext.res", textContainer(texts));
    struct Command {
        const char* name;
        std::function<std::vector<DialogAnswers::Seen>()> run;
        std::wstring label;
        std::wstring notice;  // how the notice starts
    };
    const std::vector<Command> commands = {
        {"open", [&] { return open(many); }, L"Opening manytext.res", L"Done"},
        {"save", [&] { return save(); }, L"Saving manytext.res", L"Output File Ready: "},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        ProgressWatch watch;
        const auto seen = command.run();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().text.rfind(command.notice, 0), 0u) << seen.back().text;
        EXPECT_EQ(watch.shown, 1);
        EXPECT_EQ(watch.title, kTitle);
        EXPECT_EQ(watch.label, command.label);
        EXPECT_TRUE(watch.ownerDisabled);
        EXPECT_FALSE(watch.dialogOverProgress);
        EXPECT_EQ(::FindWindowW(win::CommandProgress::kClassName, nullptr), nullptr);
        EXPECT_TRUE(::IsWindowEnabled(form->handle()));
    }
    EXPECT_EQ(rowCount(), static_cast<int>(texts.size()));
    EXPECT_EQ(readFile(program.exportPath("0999.txt")), std::string("t\0", 2));
}

// Scrolled sideways, the text column slides under the number columns, which stay in place on
// the same rows as the table, however it scrolls up or down.
TEST_F(WindowTest, TheNumberColumnsStayWhileTheTextScrollsSideways) {
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i) texts.push_back("text " + std::to_string(i));
    open(program.put("widetext.res", textContainer(texts)));
    const HWND fixed = form->SG1->fixedColumns();
    EXPECT_FALSE(::IsWindowVisible(fixed));  // the table shows its own number columns

    // A text column wider than the table, as after dragging its divider.
    ::SendMessageW(list(), LVM_SETCOLUMNWIDTH, 4, 1200);
    EXPECT_FALSE(::IsWindowVisible(fixed));
    ::SendMessageW(list(), LVM_SCROLL, 120, 0);
    ASSERT_TRUE(::IsWindowVisible(fixed));
    const RECT pane = placeOf(::GetParent(fixed));
    EXPECT_EQ(pane.left, 0);
    EXPECT_EQ(pane.right - pane.left, 4 * 48);
    wchar_t label[64] = {};
    LVCOLUMNW spec{};
    spec.mask = LVCF_TEXT;
    spec.pszText = label;
    spec.cchTextMax = 64;
    ::SendMessageW(fixed, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&spec));
    EXPECT_STREQ(label, L"Index");
    // The editor starts right of them.
    EXPECT_GE(placeOf(editor()).left, 4 * 48);

    const auto topOf = [](HWND view) {
        return static_cast<int>(::SendMessageW(view, LVM_GETTOPINDEX, 0, 0));
    };
    struct Move {
        const char* name;
        std::function<void()> run;
    };
    const Move moves[] = {
        {"page down", [&] { press(VK_NEXT); }},
        {"scroll bar", [&] { ::SendMessageW(list(), WM_VSCROLL, SB_PAGEDOWN, 0); }},
        {"wheel", [&] { ::SendMessageW(list(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0); }},
        {"last row", [&] { form->SG1->goToRow(199); }},
        {"scroll bar up", [&] { ::SendMessageW(list(), WM_VSCROLL, SB_LINEUP, 0); }},
        {"first row", [&] { form->SG1->goToRow(0); }},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        const int before = topOf(list());
        move.run();
        EXPECT_NE(topOf(list()), before);
        EXPECT_EQ(topOf(fixed), topOf(list()));
        EXPECT_TRUE(::IsWindowVisible(fixed));
    }
    ::SendMessageW(list(), WM_VSCROLL, SB_PAGEDOWN, 0);
    // A click on the number columns makes that row current.
    const int top = topOf(list());
    RECT row{};
    row.left = LVIR_BOUNDS;
    ::SendMessageW(fixed, LVM_GETITEMRECT, top + 2, reinterpret_cast<LPARAM>(&row));
    ::SendMessageW(fixed, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, (row.top + row.bottom) / 2));
    EXPECT_EQ(form->SG1->currentRow(), top + 2);
    EXPECT_EQ(textOf(editor()), wide(texts[static_cast<std::size_t>(top + 2)]));

    ::SendMessageW(list(), LVM_SCROLL, -120, 0);  // back to the left edge
    ::SendMessageW(list(), WM_HSCROLL, SB_LEFT, 0);
    EXPECT_FALSE(::IsWindowVisible(fixed));
}

}  // namespace
}  // namespace zarn::test
