/*
 * Runs a tool window that shows one row of an EditSession: its original text, its editable text,
 * their byte counts and the placeholder check. A change of row or showing the window leads to
 * refresh, which fills the controls from the session. Typing comes back as EN_CHANGE to textTyped,
 * which stores it in the session, reports the row through rowChanged_ and refreshes. The updating_
 * flag keeps text the pane sets itself from being taken for typing. The pane's text carries extra
 * CR LF breaks that the session's text lacks, so text and caret positions are converted on each
 * crossing.
 */
#include "DetailPane.h"

#include <algorithm>
#include <stdexcept>

#include "PaneText.h"
#include "VisibleText.h"
#include "Win32Text.h"

namespace zarn::win {

namespace {

constexpr int kStartWidth = 340;
constexpr int kStartHeight = 420;
constexpr int kMargin = 4;
constexpr int kLineHeight = 16;

void registerPaneClass(HINSTANCE instance) {
    WNDCLASSEXW pane{};
    pane.cbSize = sizeof pane;
    // The constructor puts windowProc in place once the controls exist; until then messages get
    // the default handling and cannot reach a half-built pane.
    pane.lpfnWndProc = &DefWindowProcW;
    pane.hInstance = instance;
    pane.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // Windows expects a system colour given as a class brush to be its index plus one.
    pane.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    pane.lpszClassName = DetailPane::kClassName;
    ::RegisterClassExW(&pane);  // a second window finds the class already there
}

bool isLineBreakMark(wchar_t c) {
    return c == VisibleText::kLineFeedMark || c == VisibleText::kCarriageReturnMark;
}

std::wstring textOf(HWND window) {
    // The extra character is room for the terminating null that GetWindowTextW writes. The resize
    // then cuts the text to the count really copied, which leaves it empty when the call fails.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring bytesText(const wchar_t* what, std::size_t count) {
    return std::wstring(what) + L": " + std::to_wstring(count) +
           (count == 1 ? L" byte" : L" bytes");
}

}  // namespace

std::wstring DetailPane::withBreaks(std::u16string_view shown) {
    // wchar_t is 16 bits wide on Windows, so the units are copied one for one, surrogates
    // included.
    const std::u16string pane = PaneText::withBreaks(shown, u"\r\n");
    return std::wstring(pane.begin(), pane.end());
}

std::u16string DetailPane::withoutBreaks(std::wstring_view paneText) {
    return PaneText::withoutBreaks(std::u16string(paneText.begin(), paneText.end()), u"\r\n");
}

DetailPane::DetailPane(HWND owner, EditSession& session, HFONT font,
                       std::function<void(int row)> rowChanged)
    : session_(session), rowChanged_(std::move(rowChanged)) {
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    registerPaneClass(instance);
    // Created without WS_VISIBLE, so the pane stays hidden until setShown. As an owned window it
    // is destroyed along with its owner.
    window_ =
        ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT, kClassName, L"Detail pane",
                          WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, 0,
                          0, kStartWidth, kStartHeight, owner, nullptr, instance, nullptr);
    if (!window_) throw std::runtime_error("Cannot create the detail pane");
    const auto child = [&](const wchar_t* className, DWORD style, DWORD exStyle = 0) {
        const HWND control =
            ::CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                              window_, nullptr, instance, nullptr);
        if (!control) throw std::runtime_error("Cannot create the detail pane");
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return control;
    };
    // Multi-line edits without sideways scrolling wrap their lines.
    constexpr DWORD kTextStyle = WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;
    title_ = child(L"STATIC", SS_LEFT | SS_NOPREFIX);
    sourceBytes_ = child(L"STATIC", SS_LEFT | SS_NOPREFIX);
    source_ = child(L"EDIT", kTextStyle | ES_READONLY | WS_TABSTOP, WS_EX_CLIENTEDGE);
    textBytes_ = child(L"STATIC", SS_LEFT | SS_NOPREFIX);
    text_ = child(L"EDIT", kTextStyle | ES_WANTRETURN | WS_TABSTOP, WS_EX_CLIENTEDGE);
    placeholders_ = child(L"STATIC", SS_LEFT | SS_NOPREFIX);
    // Without this an edit control stops taking typed text at about 32K characters.
    for (HWND edit : {source_, text_}) ::SendMessageW(edit, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&windowProc));
    ::SetWindowLongPtrW(text_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // textProc uses the control's user data without a null check, so that pointer is set before
    // the procedure is replaced. The old procedure is kept because textMessage hands it everything
    // it does not handle itself.
    textBase_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(text_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&textProc)));
    // The WM_SIZE sent during creation went to the default procedure, so the controls still have
    // no size and are placed here.
    layOut();
}

DetailPane::~DetailPane() {
    // The owner may have gone first and taken this window with it. Clearing the user data makes
    // windowProc fall back to default handling for the messages that destruction sends.
    if (::IsWindow(window_)) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

void DetailPane::setShown(bool show, HWND above) {
    if (show == shown()) return;
    if (show) {
        // Beside the main window, over none of its controls.
        RECT owner{};
        ::GetWindowRect(::GetWindow(window_, GW_OWNER), &owner);
        int top = owner.top;
        if (above && ::IsWindowVisible(above)) {
            RECT aboveRect{};
            ::GetWindowRect(above, &aboveRect);
            // The pane goes below the window given as above when that one is visible, else level
            // with the owner's top edge.
            top = aboveRect.bottom;
        }
        ::SetWindowPos(window_, nullptr, owner.right, top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Not activated: the row keys stay with the table.
        ::ShowWindow(window_, SW_SHOWNOACTIVATE);
        // Must follow ShowWindow, since refresh does nothing while the pane is hidden; row changes
        // made meanwhile have only been noted in row_.
        refresh();
    } else {
        // The focus goes back to the main window rather than to nowhere.
        const bool hadFocus = ::IsChild(window_, ::GetFocus());
        ::ShowWindow(window_, SW_HIDE);
        if (hadFocus) ::SetFocus(::GetWindow(window_, GW_OWNER));
    }
}

void DetailPane::currentRowChanged(int row) {
    // Kept even while hidden or out of range; refresh checks it against the session's row count
    // each time.
    row_ = row;
    refresh();
}

// Fills every control from the session for row_. It runs after a row change, after showing and
// after each stored edit, so it writes the two text boxes only when their content differs.
void DetailPane::refresh() {
    if (!shown()) return;
    const bool valid = row_ >= 0 && row_ < session_.rowCount();
    ::SendMessageW(text_, EM_SETREADONLY, !(valid && session_.textsEditable()), 0);
    updating_ = true;
    // With no valid row the controls are emptied, and problem_ is cleared so that the placeholder
    // label loses its warning colour.
    if (!valid) {
        ::SetWindowTextW(title_, L"No item");
        for (HWND part : {sourceBytes_, source_, textBytes_, text_, placeholders_})
            ::SetWindowTextW(part, L"");
        problem_ = false;
        updating_ = false;
        return;
    }
    // The title uses the item's own index when the row has one, else the row counted from 1: row_
    // 4 shows as "Row 5".
    const ItemRow& item = session_.table().rows[static_cast<std::size_t>(row_)];
    ::SetWindowTextW(title_, (item.has(ItemRow::IndexCell) ? L"Item " + std::to_wstring(item.index)
                                                           : L"Row " + std::to_wstring(row_ + 1))
                                 .c_str());
    const std::string_view source = session_.listedText(row_);
    const std::wstring sourceShown =
        withBreaks(VisibleText::shownBytes(source, session_.codePage()));
    // Setting the same text again would reset the box's scroll position and selection.
    if (textOf(source_) != sourceShown) ::SetWindowTextW(source_, sourceShown.c_str());
    ::SetWindowTextW(sourceBytes_, bytesText(L"Original", source.size()).c_str());

    const std::u16string shown = session_.shownText(row_);
    const std::wstring paneText = withBreaks(shown);
    const std::wstring before = textOf(text_);
    if (before != paneText) {
        // Keep the caret where it was in the text (the pane's own breaks aside).
        DWORD caret = 0;
        ::SendMessageW(text_, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
        // The caret is carried over as a count of characters in the shown text. In a, mark, CR,
        // LF, b, a caret at 5 counts as 3, and adding the breaks again brings it back to 5.
        const std::size_t inShown =
            withoutBreaks(std::wstring_view(before).substr(0, caret)).size();
        // The new text can be shorter than the old one, as after a change of row, so the count is
        // capped at its length before the prefix is taken.
        showText(paneText,
                 withBreaks(std::u16string_view(shown).substr(0, std::min(inShown, shown.size())))
                     .size());
    }
    ::SetWindowTextW(textBytes_, bytesText(L"Text", item.text.size()).c_str());

    const PlaceholderCheck check = session_.placeholderCheck(row_);
    // Kept in a member because the label's colour is chosen later, when WM_CTLCOLORSTATIC arrives;
    // the label is invalidated below so that it asks again.
    problem_ = !check.ok();
    ::SetWindowTextW(placeholders_,
                     problem_ ? (L"\u26A0 Placeholders: " + toUtf16(check.describe())).c_str()
                              : L"Placeholders: none lost or added");
    ::InvalidateRect(placeholders_, nullptr, TRUE);
    updating_ = false;
}

void DetailPane::showText(const std::wstring& paneText, std::size_t caret) {
    // The earlier value is put back rather than false, because refresh calls this with the flag
    // already set and has more controls to fill.
    const bool wasUpdating = updating_;
    updating_ = true;
    ::SetWindowTextW(text_, paneText.c_str());
    // Equal start and end set a caret without a selection; the cap keeps it inside the new text.
    const auto at = static_cast<WPARAM>(std::min(caret, paneText.size()));
    ::SendMessageW(text_, EM_SETSEL, at, static_cast<LPARAM>(at));
    updating_ = wasUpdating;
}

// Takes the whole content of the text box after each change, strips the pane's breaks and offers
// it to the session. Changes made while updating_ is set, or without a valid row, are ignored.
void DetailPane::textTyped() {
    if (updating_ || row_ < 0 || row_ >= session_.rowCount()) return;
    const std::wstring typed = textOf(text_);
    std::size_t bad = 0;
    if (session_.storeTyped(row_, withoutBreaks(typed), &bad) == EditSession::Stored::Refused) {
        // The code page cannot hold what was typed: the text stays as it was, as in the cell.
        DWORD caret = 0;
        ::SendMessageW(text_, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
        const std::wstring stored = withBreaks(session_.shownText(row_));
        // The refused character stood before the caret, so the caret steps back over it: 5 becomes
        // 4, and 0 stays 0.
        showText(stored, caret > 0 ? caret - 1 : 0);
        ::MessageBeep(MB_OK);
        return;
    }
    // The table shows the text; a typed line break shows as its mark, the counts follow.
    if (rowChanged_) rowChanged_(row_);
    // Brings the byte count and placeholder check up to date. The box itself is rewritten only
    // where the pane form of the stored text differs from what was typed.
    refresh();
}

// Stacks the controls from top to bottom at full width. A client height of 381 leaves 381 - 8 - 48
// - 32 = 293 for the texts, 146 for the original and 147 for the editable one; a window too small
// gives them 0, not a negative height.
void DetailPane::layOut() {
    RECT client{};
    ::GetClientRect(window_, &client);
    const int width = std::max(static_cast<int>(client.right) - 2 * kMargin, 0);
    const int placeholderHeight = 2 * kLineHeight;
    // What the labels leave is shared by the two texts.
    const int room = std::max(
        static_cast<int>(client.bottom) - 2 * kMargin - 3 * kLineHeight - placeholderHeight, 0);
    const int textHeight = room / 2;
    int y = kMargin;
    const auto place = [&](HWND part, int height) {
        ::SetWindowPos(part, nullptr, kMargin, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        y += height;
    };
    place(title_, kLineHeight);
    place(sourceBytes_, kLineHeight);
    place(source_, textHeight);
    place(textBytes_, kLineHeight);
    place(text_, room - textHeight);
    place(placeholders_, placeholderHeight);
}

LRESULT CALLBACK DetailPane::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* pane = reinterpret_cast<DetailPane*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Null once the destructor has cleared the pointer.
    if (!pane) return ::DefWindowProcW(window, message, wParam, lParam);
    return pane->message(message, wParam, lParam);
}

LRESULT CALLBACK DetailPane::textProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* pane = reinterpret_cast<DetailPane*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    return pane->textMessage(message, wParam, lParam);
}

LRESULT DetailPane::message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // Closing only hides the window, so its controls and row_ are kept.
            setShown(false);
            return 0;  // kept for the next F2
        case WM_SIZE:
            layOut();
            return 0;
        case WM_COMMAND:
            if (reinterpret_cast<HWND>(lParam) == text_) {
                if (HIWORD(wParam) == EN_CHANGE) textTyped();
                // What is typed on coming back is a step of its own.
                if (HIWORD(wParam) == EN_KILLFOCUS) session_.closeTyping();
            }
            return 0;
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lParam) == placeholders_ && problem_) {
                const auto dc = reinterpret_cast<HDC>(wParam);
                ::SetTextColor(dc, RGB(0xB0, 0, 0));
                ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
                // The returned brush fills the label's background, so it matches the colour set
                // behind the text.
                return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
            }
            break;
        default:
            break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

// Sees the text box's messages before the edit control does, so that Backspace and Delete treat a
// mark and the CR LF after it as one line break. Removing only the CR LF would change nothing in
// the session's text, and the refresh would put it back.
LRESULT DetailPane::textMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Backspace arrives as a character, Delete as a key.
    const bool backspace = message == WM_CHAR && wParam == L'\b';
    // GetKeyState is negative while a key is held, so Delete with Ctrl is left to the edit
    // control.
    const bool deleteKey =
        message == WM_KEYDOWN && wParam == VK_DELETE && ::GetKeyState(VK_CONTROL) >= 0;
    if (backspace || deleteKey) {
        DWORD start = 0;
        DWORD end = 0;
        ::SendMessageW(text_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
        const std::wstring text = textOf(text_);
        // The pane's own line break, after a mark at `mark`.
        const auto paneBreakAfter = [&text](std::size_t mark) {
            // A mark and its break are three characters, so the length test comes first and keeps
            // text[mark] in range.
            return mark + 3 <= text.size() && isLineBreakMark(text[mark]) &&
                   text.compare(mark + 1, 2, L"\r\n") == 0;
        };
        // In a, b, mark, CR, LF, c the caret before c is at 5 and the mark at 2, so 2 to 5 is
        // removed. The replacement raises EN_CHANGE, which stores the result; passing the key on
        // as well would delete b too.
        if (start == end && backspace && start >= 3 && paneBreakAfter(start - 3)) {
            // The break goes with its mark.
            ::SendMessageW(text_, EM_SETSEL, start - 3, start);
            ::SendMessageW(text_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
            return 0;
        }
        // Here the caret stands between the mark and its break: from 3 in the same text it moves
        // to 5, and the edit control, still given the key below, deletes c.
        if (start == end && deleteKey && start >= 1 && paneBreakAfter(start - 1)) {
            // Deletes what follows the break.
            ::SendMessageW(text_, EM_SETSEL, start + 2, start + 2);
        }
    }
    return ::CallWindowProcW(textBase_, text_, message, wParam, lParam);
}

}  // namespace zarn::win
