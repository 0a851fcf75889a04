// The table's context menu of the Windows window, opened as a user opens it (a right click on a
// row, Shift+F10, the menu key) through the system's input, read while it is shown and answered
// with keys (MenuAnswers).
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
#include "WindowDriving.h"

namespace zarn::test {
namespace {

using win::TForm1;
using Labels = std::vector<std::wstring>;

const Labels kTableItems = {L"Cut",
                            L"Copy",
                            L"Paste",
                            L"Select All",
                            L"Detail pane",
                            L"Load translation...",
                            L"Write translation..."};

class TableMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { win::registerWindowClasses(); }

    void SetUp() override {
        form = std::make_unique<TForm1>(program.folders());
        ::ShowWindow(form->handle(), SW_SHOW);
    }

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

    // The input a user makes, through the system's input queue; then the messages run until the
    // menu was answered (and what it chose has run).
    static void send(std::vector<INPUT> inputs, const MenuAnswers& answers) {
        const std::size_t menusBefore = answers.seen.size();
        ASSERT_EQ(::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)),
                  inputs.size());
        // The menu is read inside the message that opened it, so once it is seen, it was
        // answered and the chosen command has run.
        ASSERT_TRUE(pumpMessagesUntil([&] { return answers.seen.size() > menusBefore; }));
        EXPECT_EQ(answers.problem, L"");
    }

    static void rightClick(POINT at, const MenuAnswers& answers) {
        ::SetCursorPos(at.x, at.y);
        std::vector<INPUT> inputs(2);
        for (INPUT& input : inputs) input.type = INPUT_MOUSE;
        inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
        inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
        send(inputs, answers);
    }

    // Keys pressed in the order given and released in the reverse order.
    static void press(const std::vector<WORD>& keys, const MenuAnswers& answers) {
        std::vector<INPUT> inputs;
        for (WORD key : keys) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = key;
            inputs.push_back(input);
        }
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = *key;
            input.ki.dwFlags = KEYEVENTF_KEYUP;
            inputs.push_back(input);
        }
        send(inputs, answers);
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

    ProgramFolder program;
    std::unique_ptr<TForm1> form;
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
        for (const wchar_t* label : {L"Cut", L"Copy", L"Paste"})
            EXPECT_FALSE(enabled(menu, label)) << label;
        for (const wchar_t* label : {L"Detail pane", L"Load translation...", L"Write translation..."})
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
        press({VK_SHIFT, VK_F10}, answers);
        EXPECT_EQ(editorSelection(), (std::pair<DWORD, DWORD>{0, 5}));  // "three"
        press({VK_APPS}, answers);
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
        EXPECT_EQ(MenuAnswers::labels(answers.seen[0]).at(4), L"Image preview");
        EXPECT_FALSE(checked(answers.seen[0], L"Image preview"));
        EXPECT_TRUE(checked(answers.seen[1], L"Image preview"));
        EXPECT_EQ(MenuAnswers::find(answers.seen[1], L"Image preview")->shortcut, L"Ctrl+P");
    }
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
