/*
 * Answers modal dialogs from inside the thread that shows them. The constructor installs a
 * thread-wide hook that runs after a window procedure has handled a message, so a dialog caught at
 * WM_INITDIALOG already has its controls filled in. Each such dialog is first recorded in `seen`,
 * then takes the oldest queued answer. Answers must therefore be queued before the command that
 * opens the dialogs runs. Closing commands are posted rather than sent, so they wait until the
 * dialog has left its initialisation and pumps messages.
 */
#include "DialogAnswers.h"
#include "WindowDriving.h"

#include <dlgs.h>

#include <stdexcept>

namespace zarn::test {

namespace {

// A hook procedure receives no user pointer, so the static `hook` finds its object here.
DialogAnswers* active = nullptr;

std::wstring classOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

struct BoxParts {
    std::wstring text;
    HICON icon = nullptr;
    int buttons = 0;
};

// Called once per descendant window. The first static that isn't an icon and has text supplies the
// message; later ones are ignored. Hidden buttons are not counted.
BOOL CALLBACK readBoxPart(HWND control, LPARAM parts) {
    auto& box = *reinterpret_cast<BoxParts*>(parts);
    const std::wstring kind = classOf(control);
    const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
    if (_wcsicmp(kind.c_str(), L"Static") == 0) {
        if ((style & SS_TYPEMASK) == SS_ICON) {
            box.icon = reinterpret_cast<HICON>(::SendMessageW(control, STM_GETICON, 0, 0));
        } else if (box.text.empty()) {
            box.text = textOf(control);
        }
    } else if (_wcsicmp(kind.c_str(), L"Button") == 0 && (style & WS_VISIBLE)) {
        ++box.buttons;
    }
    // TRUE keeps the enumeration going; FALSE would end it at this control.
    return TRUE;
}

}  // namespace

DialogAnswers::DialogAnswers() {
    // Thrown before `active` is touched, and a constructor that throws runs no destructor, so the
    // object already in place keeps working.
    if (active) throw std::logic_error("one DialogAnswers at a time");
    active = this;
    hook_ = ::SetWindowsHookExW(WH_CALLWNDPROCRET, &DialogAnswers::hook, nullptr,
                                ::GetCurrentThreadId());
}

DialogAnswers::~DialogAnswers() {
    ::UnhookWindowsHookEx(hook_);
    active = nullptr;
}

DialogAnswers& DialogAnswers::choose(const std::wstring& path, int filter) {
    // Added at the back and taken from the front, so chained calls answer dialogs in the order
    // written.
    answers_.push_back({Answer::Choose, path, filter});
    return *this;
}

DialogAnswers& DialogAnswers::cancel() {
    answers_.push_back({Answer::Cancel, {}, -1});
    return *this;
}

DialogAnswers& DialogAnswers::enter(const std::wstring& text) {
    answers_.push_back({Answer::Enter, text, -1});
    return *this;
}

DialogAnswers& DialogAnswers::ok() {
    answers_.push_back({Answer::Ok, {}, -1});
    return *this;
}

DialogAnswers& DialogAnswers::yes() {
    answers_.push_back({Answer::Yes, {}, -1});
    return *this;
}

LRESULT CALLBACK DialogAnswers::hook(int code, WPARAM wParam, LPARAM lParam) {
    // Read only once `code` is known to be HC_ACTION.
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    // Top-level dialogs only: the open dialog's inner pages are dialogs too.
    if (code == HC_ACTION && active && call->message == WM_INITDIALOG &&
        !(::GetWindowLongPtrW(call->hwnd, GWL_STYLE) & WS_CHILD)) {
        active->answer(call->hwnd);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void DialogAnswers::answer(HWND dialog) {
    Seen shown;
    shown.title = textOf(dialog);
    // The filter combo box together with an OK button marks a file dialog; anything else is read
    // as a box.
    const bool openDialog = ::GetDlgItem(dialog, cmb1) != nullptr && ::GetDlgItem(dialog, IDOK);
    if (openDialog) {
        const HWND filters = ::GetDlgItem(dialog, cmb1);
        const auto count = static_cast<int>(::SendMessageW(filters, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // One extra character for the terminator CB_GETLBTEXT writes: a label of 9 gets a
            // buffer of 10, then is resized to the 9 returned.
            std::wstring label(static_cast<std::size_t>(::SendMessageW(filters, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
            label.resize(static_cast<std::size_t>(
                ::SendMessageW(filters, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(label.data()))));
            shown.filters.push_back(label);
        }
        shown.filter = static_cast<int>(::SendMessageW(filters, CB_GETCURSEL, 0, 0));
        // The name box is a combo box in some file dialogs and a plain edit field in others.
        HWND name = ::GetDlgItem(dialog, cmb13);
        if (!name) name = ::GetDlgItem(dialog, edt1);
        shown.text = name ? textOf(name) : std::wstring();
    } else {
        BoxParts parts;
        ::EnumChildWindows(dialog, &readBoxPart, reinterpret_cast<LPARAM>(&parts));
        shown.text = parts.text;
        shown.icon = parts.icon;
        shown.buttons = parts.buttons;
    }
    seen.push_back(shown);

    if (answers_.empty()) {
        // Nobody expected this dialog: close it, so that the test ends and says so.
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        return;
    }
    // Copied, because pop_front destroys the element.
    const Answer next = answers_.front();
    answers_.pop_front();
    if (next.kind == Answer::Choose && openDialog) {
        const HWND filters = ::GetDlgItem(dialog, cmb1);
        // -1 leaves the dialog's own filter selected.
        if (next.filter >= 0) {
            ::SendMessageW(filters, CB_SETCURSEL, next.filter, 0);
            // As the combo box tells a choice, whichever of the two a dialog listens to.
            for (const WORD notice : {CBN_SELCHANGE, CBN_SELENDOK}) {
                ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, notice),
                               reinterpret_cast<LPARAM>(filters));
            }
        }
        // Filled after the filter notices, which are sent and so fully handled by now; a name
        // changed in response to them can't replace the path.
        HWND name = ::GetDlgItem(dialog, cmb13);
        if (!name) name = ::GetDlgItem(dialog, edt1);
        ::SetWindowTextW(name, next.path.c_str());
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    } else if (next.kind == Answer::Enter) {
        // Searches direct children only; without an edit field the text is dropped and OK still
        // posted.
        const HWND field = ::FindWindowExW(dialog, nullptr, L"Edit", nullptr);
        if (field) ::SetWindowTextW(field, next.path.c_str());
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    } else if (next.kind == Answer::Ok) {
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    } else if (next.kind == Answer::Yes) {
        ::PostMessageW(dialog, WM_COMMAND, IDYES, 0);
    } else {
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
}

}  // namespace zarn::test
