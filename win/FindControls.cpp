/*
 * Ties the system's modeless find dialogs to the grid: showDialog opens one, its hook adds the
 * scope list, and the message the dialog sends to the form must be handed to onRequest, which
 * finds, replaces one occurrence or replaces all. F3 reaches the same find through findAgain, with
 * or without a dialog. The scope, the last query and the last match outlive a dialog and decide
 * where the next search starts. The request structure and both text buffers are members because
 * the dialog goes on using them after showDialog has returned. The closing request must arrive
 * too, since it clears dialog_.
 */
#include "FindControls.h"

#include <dlgs.h>

#include <algorithm>
#include <iterator>

#include "FindMessages.h"
#include "Messages.h"
#include "Win32Text.h"

namespace zarn::win {

namespace {

// The hook is a static function, so each dialog carries the pointer to its FindControls as a
// window property of this name.
constexpr wchar_t kControlsProperty[] = L"ZarnFindControls";
// Posted by the hook after the dialog's own handling of a change in the find field, which
// offers Replace again.
constexpr UINT kOfferReplace = WM_APP + 1;

// wchar_t holds UTF-16 units on Windows, so copying unit by unit keeps surrogate pairs whole.
std::u16string characters(const std::wstring& text) { return {text.begin(), text.end()}; }

std::wstring textOf(HWND window) {
    // GetWindowTextW counts the terminator in its limit, hence the one extra place. The text is
    // then cut to the number of characters copied, so an empty field gives an empty string.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

FindControls::FindControls(HWND form, ItemGrid& grid, EditSession& session, StatusStrip& status)
    : form_(form), grid_(grid), session_(session), status_(status) {}

FindControls::~FindControls() {
    // The dialog is owned by the form and goes with it, so dialog_ may name a window that is
    // already destroyed.
    if (dialog_ && ::IsWindow(dialog_)) ::DestroyWindow(dialog_);
}

UINT FindControls::requestMessage() {
    // The number is given out at run time, so it has to be compared with if and cannot be a case
    // label.
    static const UINT message = ::RegisterWindowMessageW(FINDMSGSTRINGW);
    return message;
}

void FindControls::showDialog(bool replace) {
    // An open dialog still points to request_ and the text buffers, so it has to go before they
    // are filled anew.
    if (dialog_) ::DestroyWindow(dialog_);
    // What is selected in the text cell is the likely next search; the whole text is selected
    // whenever a cell is entered, so that is none.
    const auto [start, end] = editorSelection();
    const std::wstring shown = textOf(grid_.editor());
    // The selection must also fit findText_ with its terminator: at most 255 characters. In
    // "abcdef" a selection from 2 to 5 puts "cde" into the field; 0 to 6 is the whole text and
    // leaves the field's earlier words.
    if (end > start && end <= shown.size() && end - start < std::size(findText_) &&
        !(start == 0 && end == shown.size())) {
        shown.copy(findText_, end - start, start);
        findText_[end - start] = L'\0';
    }
    request_ = {};
    request_.lStructSize = sizeof request_;
    request_.hwndOwner = form_;
    // The boxes ticked the last time stay ticked.
    request_.Flags = FR_DOWN | FR_ENABLEHOOK | (lastQuery_.matchCase ? FR_MATCHCASE : 0) |
                     (lastQuery_.wholeWords ? FR_WHOLEWORD : 0);
    request_.lpstrFindWhat = findText_;
    request_.wFindWhatLen = static_cast<WORD>(std::size(findText_));
    request_.lpstrReplaceWith = replaceText_;
    request_.wReplaceWithLen = static_cast<WORD>(std::size(replaceText_));
    request_.lpfnHook = &FindControls::dialogHook;
    // The hook gets this back at WM_INITDIALOG, whose lParam points to the request structure.
    request_.lCustData = reinterpret_cast<LPARAM>(this);
    // Returns at once with the dialog open. A failure gives null, which the other methods take as
    // no dialog.
    dialog_ = replace ? ::ReplaceTextW(&request_) : ::FindTextW(&request_);
}

// Apart from WM_INITDIALOG, the hook sees a message before the dialog's own procedure does: FALSE
// passes it on, TRUE ends its handling here.
UINT_PTR CALLBACK FindControls::dialogHook(HWND dialog, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* controls = reinterpret_cast<FindControls*>(
            reinterpret_cast<const FINDREPLACEW*>(lParam)->lCustData);
        ::SetPropW(dialog, kControlsProperty, controls);
        controls->addScopeList(dialog);
        // TRUE lets the dialog show itself; after FALSE the hook would have to do that.
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kScopeList && HIWORD(wParam) == CBN_SELCHANGE) {
            auto* controls = static_cast<FindControls*>(::GetPropW(dialog, kControlsProperty));
            const auto chosen = ::SendMessageW(reinterpret_cast<HWND>(lParam), CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL gives -1 when nothing is chosen, so only 0 to 3 become a Scope.
            if (controls && chosen >= 0 && chosen < LRESULT(std::size(kScopeLabels)))
                controls->setScope(static_cast<Scope>(chosen));
            return TRUE;
        }
        // Posted, not called: the dialog handles the change after the hook and would overrule
        // enableReplace. Typing a word with the original texts as scope would then leave Replace
        // enabled.
        if (LOWORD(wParam) == edt1 && HIWORD(wParam) == EN_CHANGE)
            ::PostMessageW(dialog, kOfferReplace, 0, 0);
        return FALSE;
    case kOfferReplace:
        if (auto* controls = static_cast<FindControls*>(::GetPropW(dialog, kControlsProperty)))
            controls->enableReplace(dialog);
        return TRUE;
    case WM_NCDESTROY: ::RemovePropW(dialog, kControlsProperty); return FALSE;
    default: return FALSE;
    }
}

void FindControls::addScopeList(HWND dialog) {
    // A row of its own below the dialog's controls, in the dialog's font and units.
    RECT client{};
    ::GetClientRect(dialog, &client);
    // Four distances, not a rectangle: MapDialogRect scales left and right by the font's width,
    // top and bottom by its height, so each distance must sit in a field of its own direction.
    RECT units{4, 2, 46, 20};  // left margin, gap, list's left, row height
    ::MapDialogRect(dialog, &units);
    RECT list{0, 0, 120, 80};  // the list's width and dropped-down height
    ::MapDialogRect(dialog, &list);
    RECT outer{};
    ::GetWindowRect(dialog, &outer);
    // The client height from before the window grows is where the new row starts: with 150 pixels
    // and a row of 32, the row runs from 150 to 182.
    const int rowTop = client.bottom;
    ::SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left,
                   outer.bottom - outer.top + units.bottom,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    const auto font = static_cast<WPARAM>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    // The label first: its access key (Alt+L) goes to the list after it.
    const HWND label = ::CreateWindowExW(
        0, L"STATIC", L"&Look in:", WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, units.left,
        rowTop + units.top, units.right - units.left, units.bottom - 2 * units.top, dialog,
        nullptr, instance, nullptr);
    // The height given to a drop-down list is that of the opened list; closed, the box takes its
    // height from the font.
    const HWND scopes = ::CreateWindowExW(
        0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
        units.right, rowTop + units.top, list.right, list.bottom, dialog,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kScopeList)), instance, nullptr);
    for (const HWND control : {label, scopes}) ::SendMessageW(control, WM_SETFONT, font, FALSE);
    for (const wchar_t* scope : kScopeLabels)
        ::SendMessageW(scopes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(scope));
    ::SendMessageW(scopes, CB_SETCURSEL, static_cast<WPARAM>(scope_), 0);
    // The scope outlives the dialog, so a new Replace dialog may open on the original texts and
    // needs its buttons set from the start.
    enableReplace(dialog);

    // At the bottom right of the window, so that the status above the table stays in sight.
    ::GetWindowRect(dialog, &outer);
    RECT form{};
    ::GetClientRect(form_, &form);
    // With the form's corner at 1000, 700 on the screen and a dialog of 400 by 200, the dialog
    // goes to 600, 500. Neither coordinate goes below 0.
    POINT corner{form.right, form.bottom};
    ::ClientToScreen(form_, &corner);
    ::SetWindowPos(dialog, nullptr, std::max<LONG>(0, corner.x - (outer.right - outer.left)),
                   std::max<LONG>(0, corner.y - (outer.bottom - outer.top)), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FindControls::enableReplace(HWND dialog) const {
    // The originals are found, never replaced.
    const bool replaceable = findMessages::replaceable(scope_);
    // Replace and Replace All. The Find dialog has neither, GetDlgItem then gives null, and so one
    // method serves both dialogs.
    for (const int button : {psh1, psh2}) {
        if (const HWND replace = ::GetDlgItem(dialog, button)) {
            const bool something = ::GetWindowTextLengthW(::GetDlgItem(dialog, edt1)) > 0;
            ::EnableWindow(replace, replaceable && something);
        }
    }
}

void FindControls::setScope(Scope scope) {
    scope_ = scope;
    // A place found under the old scope must not be the start of a search under the new one.
    forgetFindings();
    // Setting the list's choice by message sends no CBN_SELCHANGE, so the call below does not come
    // back here through the hook.
    if (!dialog_) return;
    ::SendDlgItemMessageW(dialog_, kScopeList, CB_SETCURSEL, static_cast<WPARAM>(scope), 0);
    enableReplace(dialog_);
}

void FindControls::forgetFindings() {
    lastMatch_.reset();
    status_.say({});
}

FindQuery FindControls::currentQuery() const {
    // The fields come in the order onRequest uses: words, match case, whole words. The boxes are
    // numbered the other way round: chx2 is match case, chx1 whole words.
    if (!dialog_) return lastQuery_;
    // What the open dialog holds now, also when nothing was sent from it since.
    return {characters(textOf(::GetDlgItem(dialog_, edt1))),
            ::IsDlgButtonChecked(dialog_, chx2) == BST_CHECKED,
            ::IsDlgButtonChecked(dialog_, chx1) == BST_CHECKED};
}

void FindControls::onRequest(const FINDREPLACEW& request) {
    // The dialog is closing: its handle must not be used again, and this request asks for no
    // search.
    if (request.Flags & FR_DIALOGTERM) {
        dialog_ = nullptr;
        return;
    }
    lastQuery_ = {characters(request.lpstrFindWhat), (request.Flags & FR_MATCHCASE) != 0,
                  (request.Flags & FR_WHOLEWORD) != 0};
    const std::u16string replacement =
        characters(request.lpstrReplaceWith ? request.lpstrReplaceWith : L"");
    if (request.Flags & FR_REPLACEALL) {
        replaceAll(lastQuery_, replacement);
    } else if (request.Flags & FR_REPLACE) {
        replaceSelected(lastQuery_, replacement);
    } else if (request.Flags & FR_FINDNEXT) {
        find(lastQuery_, (request.Flags & FR_DOWN) != 0);
    }
}

void FindControls::findAgain(bool forward) {
    const FindQuery query = currentQuery();
    if (!query.needle.empty()) {
        // Kept so that F3 goes on with the same words and boxes once the dialog is closed.
        lastQuery_ = query;
        find(query, forward);
    } else if (findMessages::stepsRows(scope_)) {
        stepRows(forward);
    } else if (!dialog_) {
        showDialog(false);  // asks what to find
    } else {
        ::SetFocus(::GetDlgItem(dialog_, edt1));
    }
}

bool FindControls::isFindAgainKey(const MSG& message) const {
    // GetKeyState is negative while a key is held. Shift is not looked at here, so the caller has
    // to read it for the direction.
    if (message.message != WM_KEYDOWN || message.wParam != VK_F3 || ::GetKeyState(VK_CONTROL) < 0 ||
        ::GetKeyState(VK_MENU) < 0) {
        return false;
    }
    const auto within = [&message](HWND window) {
        return window && (message.hwnd == window || ::IsChild(window, message.hwnd));
    };
    return within(form_) || within(dialog_);
}

std::pair<DWORD, DWORD> FindControls::editorSelection() const {
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(grid_.editor(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

void FindControls::find(const FindQuery& query, bool forward) {
    const NeedleMatcher matcher(query);
    if (!matcher.searchable() || session_.rowCount() == 0) return;
    const int row = grid_.currentRow();
    // On from the selection in the text, or from the occurrence found last in an original,
    // which the cell (showing the text itself) does not select.
    auto [before, from] = editorSelection();
    // Forward goes on from the selection's end, backward from its start, so the occurrence shown
    // is not found again: with 3 to 6 selected, the search starts at 6 or at 3.
    TextIndex start = before;
    TextIndex end = from;
    // Holds only on the match's own row; after a move to another row the editor's selection counts
    // again.
    if (scope_ == Scope::ListedTexts && lastMatch_ && lastMatch_->row == row) {
        start = lastMatch_->start;
        end = lastMatch_->start + lastMatch_->length;
    }
    const TextFinder finder = session_.finder(scope_);
    lastMatch_ = forward ? finder.next(matcher, row, end) : finder.previous(matcher, row, start);
    if (!lastMatch_) {
        status_.say(findMessages::found(lastMatch_, {}));
        ::MessageBeep(MB_OK);
        return;
    }
    // The row comes first: entering a cell selects its whole text, which would undo a selection
    // made earlier.
    grid_.goToRow(lastMatch_->row);
    if (scope_ != Scope::ListedTexts) {
        // The shown text has one character for each decoded one: the places are the same.
        ::SendMessageW(grid_.editor(), EM_SETSEL, static_cast<WPARAM>(lastMatch_->start),
                       static_cast<LPARAM>(lastMatch_->start + lastMatch_->length));
    }
    status_.say(findMessages::found(
        lastMatch_, finder.tally(matcher, lastMatch_->row, lastMatch_->start)));
}

void FindControls::stepRows(bool forward) {
    lastMatch_.reset();
    const TextFinder rows = session_.finder(scope_);
    // -1 stands both for an empty table and for no row to step to.
    const int row = session_.rowCount() > 0 ? rows.nextRow(grid_.currentRow(), forward) : -1;
    if (row < 0) {
        status_.say(findMessages::stepped(scope_, row, {}));
        ::MessageBeep(MB_OK);
        return;
    }
    grid_.goToRow(row);
    status_.say(findMessages::stepped(scope_, row, rows.tallyRows(row)));
}

void FindControls::replaceSelected(const FindQuery& query, std::u16string_view replacement) {
    if (!findMessages::replaceable(scope_)) {
        ::MessageBeep(MB_OK);
        return;
    }
    const NeedleMatcher matcher(query);
    const auto [start, end] = editorSelection();
    const int row = grid_.currentRow();
    // The editor gives start and end, a match holds start and length: 3 to 6 becomes start 3,
    // length 3.
    const TextMatch selected{row, start, static_cast<TextIndex>(end) - start};
    if (matcher.searchable() && end > start && row < session_.rowCount()) {
        const TextFinder finder = session_.finder(scope_);
        // A selection that is no occurrence stays untouched and Replace only finds, so a first
        // press may select an occurrence and the second replace it.
        if (finder.stillMatches(matcher, selected)) {
            std::optional<std::string> text = finder.replaceOne(matcher, selected, replacement);
            if (!text) {
                // A refused replacement ends here without a further find, so the row and the
                // selection stay where the notice points.
                notify(findMessages::notReplacedIn(row, session_.table(), session_.codePage()));
                return;
            }
            grid_.storeTexts({{row, std::move(*text)}});
            // The search goes on behind the new words; otherwise replacing "a" with "aa" would
            // find its own result again. With start 3 and "word" the caret goes to 7.
            const auto caret = static_cast<WPARAM>(start + replacement.size());
            ::SendMessageW(grid_.editor(), EM_SETSEL, caret, static_cast<LPARAM>(caret));
        }
    }
    find(query, true);
}

void FindControls::replaceAll(const FindQuery& query, std::u16string_view replacement) {
    const NeedleMatcher matcher(query);
    if (!findMessages::replaceable(scope_) || !matcher.searchable()) {
        ::MessageBeep(MB_OK);
        return;
    }
    TextFinder::Replacement result = session_.finder(scope_).replaceAll(matcher, replacement);
    // Both messages are made before the texts are moved out of the result and stored in the table.
    const std::string replaced = findMessages::replaced(result);
    const std::string refused =
        findMessages::notReplaced(result, session_.table(), session_.codePage());
    grid_.storeTexts(std::move(result.texts));  // one undo step
    lastMatch_.reset();
    status_.say(replaced);
    // Never skipped silently: the texts that keep their old wording are named.
    if (!refused.empty()) notify(refused);
}

void FindControls::notify(const std::string& message) {
    showNotice(dialog_ ? dialog_ : form_, toUtf16(message));
}

}  // namespace zarn::win
