#pragma once

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

namespace zarn::test {

// Answers the dialogs that a command shows on this thread, in the order they come up, as soon
// as each has finished setting itself up (a hook on WM_INITDIALOG): the open dialog gets a file
// name and is confirmed, or is cancelled; a message box is read and its OK pressed. What each
// dialog showed is kept in `seen`. Lives for one command or a few; not nested.
class DialogAnswers {
public:
    struct Seen {
        std::wstring title;
        std::wstring text;               // a box's message; the open dialog's offered file name
        std::vector<std::wstring> filters;  // the open dialog's filter labels
        int filter = -1;                 // the open dialog's selected filter (0-based)
        HICON icon = nullptr;            // a box's icon
        int buttons = 0;                 // a box's push buttons
    };

    DialogAnswers();
    ~DialogAnswers();
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    // The next open dialog: types `path` into its file name box (after choosing the filter
    // `filter`, 0-based, when given) and confirms.
    DialogAnswers& choose(const std::wstring& path, int filter = -1);
    // The next open dialog is cancelled.
    DialogAnswers& cancel();
    // The next dialog with an edit field (Go to index): types `text` into it and confirms.
    DialogAnswers& enter(const std::wstring& text);
    // The next message box: OK.
    DialogAnswers& ok();
    // The next message box that asks: Yes, or No.
    DialogAnswers& yes();
    DialogAnswers& no();

    std::vector<Seen> seen;
    // Answers that no dialog asked for: a test expects this to be empty at the end.
    std::size_t unused() const { return answers_.size(); }

private:
    struct Answer {
        enum Kind { Choose, Cancel, Ok, Yes, No, Enter } kind;
        std::wstring path;
        int filter;
    };
    static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam);
    void answer(HWND dialog);

    std::deque<Answer> answers_;
    HHOOK hook_ = nullptr;
};

}  // namespace zarn::test
