// The table's context menu of the Windows window, opened as a user opens it (a right click on a
// row, Shift+F10, the menu key: the messages the system makes of them), read while it is shown
// and answered with keys (MenuAnswers).
#include <windows.h>
// (the common controls need windows.h first)
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogAnswers.h"
#include "Fixtures.h"
#include "MenuAnswers.h"
#include "PcxFixtures.h"
#include "UResText.h"
#include "Win32Text.h"
#include "ShownWindowTest.h"
#include "WindowDriving.h"

namespace zarn::test {
namespace {

using win::TForm1;
using Labels = std::vector<std::wstring>;

const Labels kTableItems = {L"Undo",
                            L"Redo",
                            L"Cut",
                            L"Copy",
                            L"Paste",
                            L"Select All",
                            L"Detail pane",
                            L"Load translation...",
                            L"Write translation..."};

class TableMenuTest : public ShownWindowTest {
protected:
    // The middle of a cell of the table, on the screen (column 4 is the text).
    POINT cellMiddle(int row, int column) const {
        RECT cell{LVIR_BOUNDS, column, 0, 0};
        ::SendMessageW(form->SG1->handle(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                       reinterpret_cast<LPARAM>(&cell));
        // The first sub-item's bounds are the whole row's.
        POINT point{column == 0 ? cell.left + 10 : (cell.left + cell.right) / 2,
                    (cell.top + cell.bottom) / 2};
        ::ClientToScreen(form->SG1->handle(), &point);
        return point;
    }

    // A point of the table below its rows.
    POINT belowTheRows() const {
        RECT client{};
        ::GetClientRect(form->SG1->handle(), &client);
        POINT point{client.right / 2, client.bottom - 10};
        ::ClientToScreen(form->SG1->handle(), &point);
        return point;
    }

    // The window of this program under a point of the screen, as the system finds it for a
    // mouse message (not looking at other programs' windows: tests may run side by side).
    HWND windowAt(POINT screen) const {
        HWND window = form->handle();
        for (;;) {
            POINT point = screen;
            ::ScreenToClient(window, &point);
            const HWND child =
                ::ChildWindowFromPointEx(window, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
            if (!child || child == window) return window;
            window = child;
        }
    }

    void postMouse(UINT message, WPARAM buttons, POINT screen) const {
        const HWND target = windowAt(screen);
        POINT point = screen;
        ::ScreenToClient(target, &point);
        ::PostMessageW(target, message, buttons, MAKELPARAM(point.x, point.y));
    }

    // Runs the messages until the next menu was read: it is read inside the message that opened
    // it, so by then it was answered and the chosen command has run.
    static void waitForMenu(const MenuAnswers& answers, std::size_t menusBefore) {
        ASSERT_TRUE(pumpMessagesUntil([&] { return answers.seen.size() > menusBefore; }));
        EXPECT_EQ(answers.problem, L"");
    }

    // The right button pressed and released at `at`, each message to the window under the
    // mouse at its time (the press moves the editor there).
    void rightClick(POINT at, const MenuAnswers& answers) const {
        const std::size_t menusBefore = answers.seen.size();
        postMouse(WM_RBUTTONDOWN, MK_RBUTTON, at);
        for (MSG message{}; ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);)
            ::DispatchMessageW(&message);
        postMouse(WM_RBUTTONUP, 0, at);
        waitForMenu(answers, menusBefore);
    }

    // `key` typed into the focused control, with Shift held when `shift`: the messages the
    // system makes of it (F10 is a system key).
    static void press(WPARAM key, bool shift, const MenuAnswers& answers) {
        const std::size_t menusBefore = answers.seen.size();
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(keys);
        const HWND focus = ::GetFocus();
        const bool system = key == VK_F10;
        ::PostMessageW(focus, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1);
        ::PostMessageW(focus, system ? WM_SYSKEYUP : WM_KEYUP, key, 0xC0000001);
        // The menu key's release is turned into the request for the menu by the system's input,
        // not by the window (Shift+F10 is the window's own: its default handling of the key).
        if (key == VK_APPS)
            ::PostMessageW(focus, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(focus),
                           MAKELPARAM(-1, -1));
        waitForMenu(answers, menusBefore);
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
    }

    static bool enabled(const MenuAnswers::Menu& menu, const std::wstring& label) {
        const MenuAnswers::Item* item = MenuAnswers::find(menu, label);
        return item && item->enabled;
    }
    static bool checked(const MenuAnswers::Menu& menu, const std::wstring& label) {
        const MenuAnswers::Item* item = MenuAnswers::find(menu, label);
        return item && item->checked;
    }

    std::pair<DWORD, DWORD> editorSelection() const {
        DWORD start = 0;
        DWORD end = 0;
        ::SendMessageW(form->SG1->editor(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

};

TEST_F(TableMenuTest, OpensWhereAUserAsksAndOffersWhatTheWindowHolds) {
    // Nothing open: the table's commands, nothing to edit or preview.
    {
        MenuAnswers answers;
        answers.close();
        rightClick(belowTheRows(), answers);
        ASSERT_EQ(answers.seen.size(), 1u);
        const MenuAnswers::Menu& menu = answers.seen[0];
        EXPECT_EQ(MenuAnswers::labels(menu), kTableItems);
        for (const wchar_t* label : {L"Undo", L"Redo", L"Cut", L"Copy", L"Paste"})
            EXPECT_FALSE(enabled(menu, label)) << label;
        for (const wchar_t* label :
             {L"Detail pane", L"Load translation...", L"Write translation..."})
            EXPECT_TRUE(enabled(menu, label)) << label;
        EXPECT_FALSE(checked(menu, L"Detail pane"));
        EXPECT_EQ(MenuAnswers::find(menu, L"Detail pane")->shortcut, L"F2");
    }

    // A text container: a right click on a row's text makes it current and offers the menu
    // there (not the edit control's own), with the whole text selected to cut or copy; on a
    // number cell too.
    form->openFile(program.put("menutext.res", textContainer({"one", "two", "three"})));
    {
        MenuAnswers answers;
        answers.choose(L"Detail pane").close();
        rightClick(cellMiddle(1, 4), answers);
        EXPECT_EQ(form->SG1->currentRow(), 1);
        EXPECT_TRUE(form->detailPane().shown());
        rightClick(cellMiddle(2, 0), answers);
        EXPECT_EQ(form->SG1->currentRow(), 2);
        ASSERT_EQ(answers.seen.size(), 2u);
        for (const MenuAnswers::Menu& menu : answers.seen) {
            EXPECT_EQ(MenuAnswers::labels(menu), kTableItems);
            EXPECT_TRUE(enabled(menu, L"Cut"));
            EXPECT_TRUE(enabled(menu, L"Select All"));
        }
        EXPECT_FALSE(checked(answers.seen[0], L"Detail pane"));
        EXPECT_TRUE(checked(answers.seen[1], L"Detail pane"));
    }

    // The keys, with the keys in the text: Shift+F10 and the menu key. With the caret only,
    // nothing to cut or copy; Select All selects the text.
    ::SetFocus(form->SG1->editor());
    ::SendMessageW(form->SG1->editor(), EM_SETSEL, 1, 1);
    {
        MenuAnswers answers;
        answers.choose(L"Select All").choose(L"Detail pane");
        press(VK_F10, true, answers);
        EXPECT_EQ(editorSelection(), (std::pair<DWORD, DWORD>{0, 5}));  // "three"
        press(VK_APPS, false, answers);
        EXPECT_FALSE(form->detailPane().shown());
        ASSERT_EQ(answers.seen.size(), 2u);
        EXPECT_FALSE(enabled(answers.seen[0], L"Cut"));
        EXPECT_FALSE(enabled(answers.seen[0], L"Copy"));
        EXPECT_TRUE(enabled(answers.seen[1], L"Cut"));
    }

    // An image container adds the preview, checked while it is shown.
    form->openFile(program.put("menupic.res", imageContainer({pcxItem(2, 2, {1, 2, 3, 4})})));
    {
        MenuAnswers answers;
        answers.choose(L"Image preview").close();
        rightClick(cellMiddle(0, 4), answers);
        EXPECT_TRUE(form->imagePreview().shown());
        rightClick(cellMiddle(0, 4), answers);
        ASSERT_EQ(answers.seen.size(), 2u);
        EXPECT_EQ(MenuAnswers::labels(answers.seen[0]).at(6), L"Image preview");
        EXPECT_FALSE(checked(answers.seen[0], L"Image preview"));
        EXPECT_TRUE(checked(answers.seen[1], L"Image preview"));
        EXPECT_EQ(MenuAnswers::find(answers.seen[1], L"Image preview")->shortcut, L"Ctrl+P");
    }
}

// Undo and Redo are the table's: a step typed into one row is undone from another row, and the
// items are offered only when there is a step to take.
TEST_F(TableMenuTest, UndoAndRedoTakeTheTablesStepsAcrossRows) {
    form->openFile(program.put("menutext.res", textContainer({"Sword", "Shield"})));
    ::SendMessageW(form->SG1->editor(), EM_SETSEL, 0, -1);
    ::SendMessageW(form->SG1->editor(), WM_CHAR, L'X', 1);
    ASSERT_EQ(form->table().rows[0].text, "X");
    MenuAnswers answers;
    answers.choose(L"Undo").choose(L"Redo").close();
    rightClick(cellMiddle(1, 4), answers);  // another row: the step is still the table's
    EXPECT_EQ(form->table().rows[0].text, "Sword");
    rightClick(cellMiddle(1, 4), answers);
    EXPECT_EQ(form->table().rows[0].text, "X");
    rightClick(cellMiddle(1, 4), answers);
    ASSERT_EQ(answers.seen.size(), 3u);
    EXPECT_TRUE(enabled(answers.seen[0], L"Undo"));
    EXPECT_FALSE(enabled(answers.seen[0], L"Redo"));
    EXPECT_FALSE(enabled(answers.seen[1], L"Undo"));
    EXPECT_TRUE(enabled(answers.seen[1], L"Redo"));
    EXPECT_TRUE(enabled(answers.seen[2], L"Undo"));
    EXPECT_EQ(MenuAnswers::find(answers.seen[0], L"Undo")->shortcut, L"Ctrl+Z");
}

TEST_F(TableMenuTest, WriteTranslationFromTheMenuWritesTheWorkFile) {
    form->openFile(program.put("menutext.res", textContainer({"Sword", "Shield"})));
    const std::string po = (program.root() / "menutext.po").string();
    MenuAnswers menus;
    menus.choose(L"Write translation...");
    DialogAnswers dialogs;
    dialogs.choose(toUtf16(po)).ok();
    rightClick(cellMiddle(1, 4), menus);
    ASSERT_EQ(dialogs.unused(), 0u);
    EXPECT_EQ(dialogs.seen[0].title, L"Write the translation to");
    EXPECT_EQ(dialogs.seen[1].text, L"Translation written: " + toUtf16(po));
    const std::string written = readFile(po);
    EXPECT_NE(written.find("msgctxt \"1\"\nmsgid \"Shield\"\nmsgstr \"\"\n"), std::string::npos)
        << written;
}

}  // namespace
}  // namespace zarn::test
