/*
 * Shows the session's rows in a virtual list view: it stores no cell texts, and each cell is
 * fetched through LVN_GETDISPINFOW when it is drawn. A single edit control lies over the current
 * row's text cell and is placed again after scrolling, resizing and row moves; its EN_CHANGE
 * carries typing into the session, which may refuse it. A second list view in a pane stands in for
 * the number columns while the table is scrolled sideways. The current row is current_, not a list
 * view selection, and drawing, editor and callbacks follow it. After the table's rows are
 * replaced, tableChanged must run, since it sets the row counts and brings current_ back into
 * range.
 */
#include "ItemGrid.h"

#include "Win32Text.h"

#include <commctrl.h>

#include <windowsx.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace zarn::win {

namespace {

// In column order, the text column last. The pane's width and the editor's left limit are computed
// as kFixedColumns * kNumberColumnWidth, so the fixed columns must all keep this one width.
constexpr std::array<int, ItemGrid::kColumnCount> kColumnWidths = {
    ItemGrid::kNumberColumnWidth, ItemGrid::kNumberColumnWidth, ItemGrid::kNumberColumnWidth,
    ItemGrid::kNumberColumnWidth, ItemGrid::kTextColumnWidth};

// The Qt window's colours: an edited text, a text whose placeholders differ from its original.
constexpr COLORREF kEditedTint = RGB(255, 236, 160);
constexpr COLORREF kProblemTint = RGB(255, 176, 168);

// Null until the constructor has stored the pointer. The window procedures use the result
// unchecked, so the pointer must be stored before a procedure is swapped in.
ItemGrid* gridOf(HWND window) {
    return reinterpret_cast<ItemGrid*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace

// The order matters: the windows are created, then each gets the grid's pointer, then its window
// procedure is replaced. tableChanged comes last because it sends messages to both list views and
// the editor.
ItemGrid::ItemGrid(HWND parent, int id, EditSession& session, HFONT font)
    : session_(session), table_(session.table()) {
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    // LVS_OWNERDATA makes the list view ask for texts instead of storing them. WS_CLIPCHILDREN
    // keeps its painting off the editor and the pane, which are its children. It starts with no
    // size; once it is sized, WM_SIZE places the editor.
    list_ = ::CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN |
            LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
        0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    ::SetWindowTextW(list_, L"SG1");
    ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                   LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
    // The rows' height follows the small image list: an empty one of the row height.
    HIMAGELIST rowHeight = ::ImageList_Create(1, kRowHeight - 1, ILC_COLOR, 0, 0);
    ::SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(rowHeight));

    // Headings start empty; setHeaderLabels fills in those of the fixed columns, and the text
    // column's stays empty.
    for (int column = 0; column < kColumnCount; ++column) {
        LVCOLUMNW spec{};
        spec.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        spec.cx = kColumnWidths[column];
        // The structure wants a writable pointer, but inserting a column only reads the text.
        spec.pszText = const_cast<wchar_t*>(L"");
        spec.iSubItem = column;
        ::SendMessageW(list_, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&spec));
    }

    // A child of the list view, so cell rectangles can be used as its position unconverted and its
    // EN_CHANGE arrives in listMessage. The text limit is raised because an edit control otherwise
    // stops accepting typing at roughly 32,000 characters.
    editor_ = ::CreateWindowExW(0, L"EDIT", L"",
                                WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_LEFT, 0, 0, 0, 0,
                                list_, nullptr, instance, nullptr);
    ::SendMessageW(editor_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SendMessageW(editor_, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);

    // The fixed number columns: a list view of their own in a pane over the table's left
    // edge, the pane narrower than the list view so that its scroll bar never shows.
    fixedPane_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                                   0, 0, 0, 0, list_, nullptr, instance, nullptr);
    // Font and row height repeat the table's, so that a row lies at the same height in both list
    // views.
    fixedList_ = ::CreateWindowExW(
        0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL,
        0, 0, 0, 0, fixedPane_, nullptr, instance, nullptr);
    ::SendMessageW(fixedList_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SendMessageW(fixedList_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                   LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
    ::SendMessageW(fixedList_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(rowHeight));
    // Column numbers match the table's, which lets cellText and the custom drawing serve both list
    // views.
    for (int column = 0; column < kFixedColumns; ++column) {
        LVCOLUMNW spec{};
        spec.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        spec.cx = kNumberColumnWidth;
        spec.pszText = const_cast<wchar_t*>(L"");
        spec.iSubItem = column;
        ::SendMessageW(fixedList_, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&spec));
    }
    ::SetWindowLongPtrW(fixedPane_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(fixedList_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The replaced procedure is kept, because whatever the grid does not handle itself still has
    // to go through it.
    fixedPaneBase_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        fixedPane_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ItemGrid::fixedPaneProc)));
    fixedListBase_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        fixedList_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ItemGrid::fixedListProc)));

    ::SetWindowLongPtrW(list_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(editor_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    listBase_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ItemGrid::listProc)));
    editorBase_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        editor_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ItemGrid::editorProc)));

    tableChanged();
}

// Runs for every new table, so labels of the previous one are emptied when the new one has none.
// Each char is widened on its own, which is right for ASCII labels only.
void ItemGrid::setHeaderLabels() {
    for (int column = 0; column < kFixedColumns; ++column) {
        std::wstring label;
        if (table_.headerLabelled) {
            const std::string_view text = kColumnLabels[column];
            label.assign(text.begin(), text.end());
        }
        LVCOLUMNW spec{};
        spec.mask = LVCF_TEXT;
        spec.pszText = label.data();
        ::SendMessageW(list_, LVM_SETCOLUMNW, column, reinterpret_cast<LPARAM>(&spec));
        ::SendMessageW(fixedList_, LVM_SETCOLUMNW, column, reinterpret_cast<LPARAM>(&spec));
    }
}

// Brings both list views, the editor and the listeners in line with a new or re-read table.
// LVSICF_NOSCROLL keeps the scroll position where it was.
void ItemGrid::tableChanged() {
    setHeaderLabels();
    const int rows = static_cast<int>(table_.rows.size());
    ::SendMessageW(list_, LVM_SETITEMCOUNT, rows, LVSICF_NOSCROLL);
    ::SendMessageW(fixedList_, LVM_SETITEMCOUNT, rows, LVSICF_NOSCROLL);
    ::InvalidateRect(fixedList_, nullptr, FALSE);
    // With 10 rows and current_ at 9, a new table of 4 rows gives 3. An empty table gives 0, which
    // is then not a valid row, so users of current_ check the row count as well.
    current_ = std::clamp(current_, 0, std::max(rows - 1, 0));
    ::InvalidateRect(list_, nullptr, FALSE);
    showCurrentText();
    placeEditor();
    // Called even when the number stays the same, since the row may now hold another item.
    if (onCurrentRowChanged) onCurrentRowChanged(current_);
    textsChanged(TextsChange::Listed);
}

// Rows beyond either end are allowed and clamped: in a table of 5 rows, 7 becomes 4 and -1 becomes
// 0. Asking for the row that is already current still scrolls it into view and places the editor.
void ItemGrid::goToRow(int row) {
    const int rows = static_cast<int>(table_.rows.size());
    if (rows == 0) return;
    row = std::clamp(row, 0, rows - 1);
    // The list view's own selection is not used: on a million rows the system's list view
    // spends time in proportion to the rows on every change of it. The current row is this
    // grid's, drawn by it.
    if (row != current_) {
        session_.closeTyping();  // what is typed in the next row is a step of its own
        // Both the row left and the row entered change colour, so the old number is kept for its
        // redraw.
        const int previous = current_;
        current_ = row;
        // Reads current_, so it has to come after the assignment.
        showCurrentText();
        redrawRow(previous);
        redrawRow(row);
        if (onCurrentRowChanged) onCurrentRowChanged(current_);
    }
    ::SendMessageW(list_, LVM_ENSUREVISIBLE, row, FALSE);
    // Only after the scroll above, because the cell's rectangle is taken from where the row now
    // lies.
    placeEditor();
}

// Leaves the range check to goToRow: Page Up from row 3 with a page of 20 asks for -17 and lands
// on 0. The page is at least 1, or Page Up and Page Down would stand still in a window lower than
// one row.
void ItemGrid::moveByKey(WPARAM key) {
    const int page = std::max(1, static_cast<int>(::SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0)));
    switch (key) {
    case VK_UP: goToRow(current_ - 1); break;
    case VK_DOWN: goToRow(current_ + 1); break;
    case VK_PRIOR: goToRow(current_ - page); break;
    case VK_NEXT: goToRow(current_ + page); break;
    case VK_HOME: goToRow(0); break;
    case VK_END: goToRow(static_cast<int>(table_.rows.size()) - 1); break;
    default: break;
    }
}

// Home and End belong to the caret in the text unless Ctrl is held; GetKeyState is negative while
// a key is down.
bool ItemGrid::isRowKey(WPARAM key) {
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: return true;
    case VK_HOME:
    case VK_END: return ::GetKeyState(VK_CONTROL) < 0;
    default: return false;
    }
}

// A number cell the item does not have is empty, which keeps it apart from a real 0. A row out of
// range gives an empty text, and showCurrentText relies on that when the table is empty.
std::wstring ItemGrid::cellText(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(table_.rows.size())) return {};
    const ItemRow& item = table_.rows[row];
    switch (column) {
    case 0: return item.has(ItemRow::IndexCell) ? std::to_wstring(item.index) : std::wstring();
    case 1: return item.has(ItemRow::OffsetCell) ? std::to_wstring(item.offset) : std::wstring();
    case 2:
        return item.has(ItemRow::PositionCell) ? std::to_wstring(item.position) : std::wstring();
    case 3: return item.has(ItemRow::SizeCell) ? std::to_wstring(item.size) : std::wstring();
    default: {
        // wchar_t is a UTF-16 unit on Windows, so copying unit by unit keeps surrogate pairs
        // whole.
        const std::u16string text = session_.shownText(row);
        return std::wstring(text.begin(), text.end());
    }
    }
}

// Up to two parts, the original and then the placeholder problem, with a line break only when both
// are there. Empty when the row has neither.
std::wstring ItemGrid::rowTip(int row) const {
    if (row < 0 || row >= session_.rowCount()) return {};
    std::wstring tip;
    if (const auto original = session_.shownOriginal(row)) {
        tip = L"Original: " + std::wstring(original->begin(), original->end());
    }
    if (session_.hasPlaceholderProblem(row)) {
        if (!tip.empty()) tip += L'\n';
        const std::string problem = session_.placeholderCheck(row).describe();
        tip += L"Placeholders: " + toUtf16(problem);
    }
    return tip;
}

void ItemGrid::redrawRow(int row) {
    ::SendMessageW(list_, LVM_REDRAWITEMS, row, row);
    ::SendMessageW(fixedList_, LVM_REDRAWITEMS, row, row);
}

// Unscrolled, the table's own number columns are in place and the pane is hidden. Scrolled
// sideways, the pane covers the left edge and its list view is brought to the table's top row.
void ItemGrid::syncFixedColumns() {
    SCROLLINFO sideways{};
    sideways.cbSize = sizeof sideways;
    sideways.fMask = SIF_POS;
    // GetScrollInfo fails when there is no horizontal scroll bar, and that counts as not scrolled.
    const bool scrolled = ::GetScrollInfo(list_, SB_HORZ, &sideways) && sideways.nPos > 0;
    if (!scrolled) {
        ::ShowWindow(fixedPane_, SW_HIDE);
        return;
    }
    RECT client{};
    ::GetClientRect(list_, &client);
    // The same height as the table's rows area, so both hold the same rows a page; the list
    // view wider than its pane by its scroll bar.
    const int paneWidth = kFixedColumns * kNumberColumnWidth;
    ::SetWindowPos(fixedPane_, HWND_TOP, 0, 0, paneWidth, client.bottom,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::SetWindowPos(fixedList_, nullptr, 0, 0, paneWidth + ::GetSystemMetrics(SM_CXVSCROLL) + 4,
                   client.bottom, SWP_NOACTIVATE | SWP_NOZORDER);
    // Compared after the sizing above, since the height of a list view limits how far down it can
    // scroll.
    const auto top = static_cast<int>(::SendMessageW(list_, LVM_GETTOPINDEX, 0, 0));
    const auto fixedTop = static_cast<int>(::SendMessageW(fixedList_, LVM_GETTOPINDEX, 0, 0));
    if (top != fixedTop) {
        RECT row{};
        // LVM_GETITEMRECT reads from left which part of the item is asked for, then overwrites it
        // with the result.
        row.left = LVIR_BOUNDS;
        const int height = ::SendMessageW(list_, LVM_GETITEMRECT, top, reinterpret_cast<LPARAM>(&row))
                               ? row.bottom - row.top
                               : kRowHeight;
        ::SendMessageW(fixedList_, LVM_SCROLL, 0, (top - fixedTop) * height);
    }
}

// Puts the editor over the current row's text cell, or hides it when that cell is not wholly in
// view. It first updates the pane, whose visibility decides how far left the editor may reach; the
// editor goes directly behind the pane in the stacking order.
void ItemGrid::placeEditor() {
    syncFixedColumns();
    const int rows = static_cast<int>(table_.rows.size());
    RECT cell{};
    cell.top = kFixedColumns;  // the subitem
    cell.left = LVIR_BOUNDS;
    // The row count is tested first, so an empty table is not asked for the rectangle of row 0.
    bool visible = rows > 0 &&
                   ::SendMessageW(list_, LVM_GETSUBITEMRECT, current_, reinterpret_cast<LPARAM>(&cell));
    RECT client{};
    ::GetClientRect(list_, &client);
    RECT headerRect{};
    ::GetWindowRect(reinterpret_cast<HWND>(::SendMessageW(list_, LVM_GETHEADER, 0, 0)), &headerRect);
    // The header's rectangle is in screen coordinates, so only its height is used; the rows begin
    // below it.
    const LONG headerBottom = headerRect.bottom - headerRect.top;
    // A row cut off by the window's lower edge counts as not visible, so the editor does not hang
    // over the edge.
    visible = visible && cell.top >= headerBottom && cell.bottom <= client.bottom;
    if (!visible) {
        // Asked before the hiding, which can itself move the focus.
        const bool hadFocus = ::GetFocus() == editor_;
        ::ShowWindow(editor_, SW_HIDE);
        if (hadFocus) ::SetFocus(list_);  // keys still reach the table
        return;
    }
    // Inside the grid lines of the cell, and right of the fixed columns while they show.
    if (::IsWindowVisible(fixedPane_))
        cell.left = std::max<LONG>(cell.left, kFixedColumns * kNumberColumnWidth - 1);
    ::SetWindowPos(editor_, fixedPane_, cell.left + 2, cell.top + 1, cell.right - cell.left - 3,
                   cell.bottom - cell.top - 2, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The counterpart of the hand-over above: when the current row scrolls back into view, typing
    // goes into its text again.
    if (::GetFocus() == list_) ::SetFocus(editor_);
}

// Loads the current row's text into the editor with all of it selected, so typing replaces it.
// editorText_ keeps the same text as the one to return to when a character is refused.
void ItemGrid::showCurrentText() {
    // Setting the text raises EN_CHANGE, which leads straight to storeEditorText. The flag makes
    // that return early; without it, merely showing a row would be stored as typing.
    showingText_ = true;
    editorText_ = cellText(current_, kFixedColumns);
    ::SetWindowTextW(editor_, editorText_.c_str());
    ::SendMessageW(editor_, EM_SETSEL, 0, -1);
    ::SendMessageW(editor_, EM_SETREADONLY, !table_.textsEditable, 0);
    showingText_ = false;
}

// Runs on each change of the editor's text and hands the whole text to the session, not the single
// keystroke.
void ItemGrid::storeEditorText() {
    if (showingText_ || current_ >= static_cast<int>(table_.rows.size())) return;
    const int length = ::GetWindowTextLengthW(editor_);
    // One place more for the terminating null GetWindowTextW writes; the count it returns then
    // trims the string to the characters really copied.
    std::wstring typed(static_cast<std::size_t>(length) + 1, L'\0');
    typed.resize(static_cast<std::size_t>(::GetWindowTextW(editor_, typed.data(), length + 1)));
    const std::u16string characters(typed.begin(), typed.end());
    std::size_t bad = 0;
    switch (session_.storeTyped(current_, characters, &bad)) {
    case EditSession::Stored::Refused: {
        // A character the code page has no byte for never reaches the table: the editor goes
        // back to what it held, the caret where the refused character was.
        showingText_ = true;
        ::SetWindowTextW(editor_, editorText_.c_str());
        // The position refers to the typed text, which can be longer than the restored one:
        // refused at 7 with "abc" restored, the caret goes to 3.
        const WPARAM caret = std::min(bad, editorText_.size());
        ::SendMessageW(editor_, EM_SETSEL, caret, static_cast<LPARAM>(caret));
        showingText_ = false;
        ::MessageBeep(MB_OK);
        return;
    }
    case EditSession::Stored::Changed:
    case EditSession::Stored::Unchanged: break;
    }
    // The accepted text becomes the one a later refusal goes back to.
    editorText_ = std::move(typed);
    redrawRow(current_);
    textsChanged(TextsChange::Typed);
}

// Redraws rows whose texts the session has already changed, and reloads the editor if the current
// row is among them.
void ItemGrid::showRows(const std::vector<int>& rows) {
    for (const int row : rows) {
        redrawRow(row);
        if (row == current_) {
            // The editor shows the stored text, keeping the caret near where it was.
            DWORD start = 0;
            ::SendMessageW(editor_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
            // Selects the whole text, which is why the caret is read before and set again after. A
            // position past the end of a shorter text ends up at its end.
            showCurrentText();
            ::SendMessageW(editor_, EM_SETSEL, start, static_cast<LPARAM>(start));
        }
    }
}

// For texts already stored in the session by other means; nothing is stored here, and listeners
// are told the same as for typing.
void ItemGrid::rowsChanged(const std::vector<int>& rows) {
    showRows(rows);
    textsChanged(TextsChange::Typed);
}

// Typing is closed first, so that an unfinished run of it is a step of its own before the session
// goes back. Listeners are told even when the session returns no rows.
void ItemGrid::undo() {
    session_.closeTyping();
    showRows(session_.undo());
    textsChanged(TextsChange::UndoneOrRedone);
}

void ItemGrid::redo() {
    session_.closeTyping();
    showRows(session_.redo());
    textsChanged(TextsChange::UndoneOrRedone);
}

// Each pair is a row and its new text. Closing the typing first keeps the replacement from joining
// a step begun in the editor.
void ItemGrid::storeTexts(std::vector<std::pair<int, std::string>> texts) {
    session_.closeTyping();
    showRows(session_.replaceTexts(std::move(texts)));
    textsChanged(TextsChange::Replaced);
}

// With "abc", a selection from 0 to 3 becomes a caret at 3, and any other selection becomes 0 to
// 3. A newly shown row is wholly selected, so the first Enter puts the caret at the end of its
// text.
void ItemGrid::toggleWholeSelection() {
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(editor_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    const auto length = static_cast<DWORD>(::GetWindowTextLengthW(editor_));
    if (start == 0 && end == length) {
        ::SendMessageW(editor_, EM_SETSEL, length, length);  // the caret goes to the end
    } else {
        ::SendMessageW(editor_, EM_SETSEL, 0, -1);
    }
}

// The search starts from the list view because it carries WS_TABSTOP and the editor does not. When
// there is no other stop the search returns the list view itself, and the focus stays.
void ItemGrid::focusNextControl(bool backwards) {
    const HWND form = ::GetAncestor(list_, GA_ROOT);
    const HWND next = ::GetNextDlgTabItem(form, list_, backwards);
    if (next && next != list_) ::SetFocus(next);
}

// Answers the notifications of both list views. The fixed one's come through fixedPaneProc; the
// table's go to its parent window, which has to pass them here and return the result, since custom
// drawing depends on it.
LRESULT ItemGrid::onNotify(NMHDR* header) {
    switch (header->code) {
    case LVN_GETDISPINFOW: {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
        if ((info->item.mask & LVIF_TEXT) && info->item.cchTextMax > 0) {
            const std::wstring text = cellText(info->item.iItem, info->item.iSubItem);
            // cchTextMax counts the terminating null: a buffer of 260 takes 259 characters. Only
            // the drawn cell is cut; the editor gets the full text.
            const std::size_t count =
                std::min(text.size(), static_cast<std::size_t>(info->item.cchTextMax - 1));
            text.copy(info->item.pszText, count);
            info->item.pszText[count] = L'\0';
        }
        return 0;
    }
    case LVN_GETINFOTIPW: {
        // Hovering over an edited row shows its original; a row with a placeholder problem
        // says which.
        auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(header);
        const std::wstring text = rowTip(tip->iItem);
        if (tip->cchTextMax > 0) {
            const std::size_t count =
                std::min(text.size(), static_cast<std::size_t>(tip->cchTextMax - 1));
            text.copy(tip->pszText, count);
            tip->pszText[count] = L'\0';
        }
        return 0;
    }
    case NM_CUSTOMDRAW: {
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
        // Each stage has to be asked for by the one before: the answer for the whole list brings
        // the calls per row, and the answer for a row brings those per cell, where the colours are
        // chosen.
        switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            // The fixed cells in the button face, as the header row; the current row's in the
            // selection colour.
            if (draw->iSubItem < kFixedColumns && static_cast<int>(draw->nmcd.dwItemSpec) == current_) {
                draw->clrTextBk = ::GetSysColor(COLOR_HIGHLIGHT);
                draw->clrText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
            } else if (draw->iSubItem == 0 &&
                       session_.hasPlaceholderProblem(static_cast<int>(draw->nmcd.dwItemSpec))) {
                // Tested before the edited tint: a row that is edited and has a problem shows this
                // colour in its index cell and the edited one in its text cell.
                draw->clrTextBk = kProblemTint;
                draw->clrText = ::GetSysColor(COLOR_WINDOWTEXT);
            } else if ((draw->iSubItem == 0 || draw->iSubItem == kFixedColumns) &&
                       session_.isEdited(static_cast<int>(draw->nmcd.dwItemSpec))) {
                // An edited text: its index and text cells tinted.
                draw->clrTextBk = kEditedTint;
                draw->clrText = ::GetSysColor(COLOR_WINDOWTEXT);
            } else if (draw->iSubItem < kFixedColumns) {
                draw->clrTextBk = ::GetSysColor(COLOR_BTNFACE);
                draw->clrText = ::GetSysColor(COLOR_BTNTEXT);
            } else {
                // Set outright, because colours given to one cell can carry over to the next cell
                // of the row.
                draw->clrTextBk = ::GetSysColor(COLOR_WINDOW);
                draw->clrText = ::GetSysColor(COLOR_WINDOWTEXT);
            }
            // Makes the list view draw with the colours just set.
            return CDRF_NEWFONT;
        default: return CDRF_DODEFAULT;
        }
    }
    default: return 0;
    }
}

// True means the notification is to be stopped, so a number column keeps its width; the text
// column may be resized. The ANSI and Unicode codes can share this code because the fields read
// here lie at the same place in both structures.
bool ItemGrid::fixedColumnResize(const NMHEADERW& notice) {
    if (notice.iItem >= kFixedColumns) return false;
    switch (notice.hdr.code) {
    case HDN_BEGINTRACKW:
    case HDN_BEGINTRACKA:
    case HDN_DIVIDERDBLCLICKW:
    case HDN_DIVIDERDBLCLICKA: return true;
    case HDN_ITEMCHANGINGW:
    case HDN_ITEMCHANGINGA:
        // Changes without a width, such as a new label from setHeaderLabels, pass, and so does a
        // width equal to the fixed one.
        return notice.pitem && (notice.pitem->mask & HDI_WIDTH) &&
               notice.pitem->cxy != kNumberColumnWidth;
    default: return false;
    }
}

LRESULT CALLBACK ItemGrid::listProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return gridOf(window)->listMessage(message, wParam, lParam);
}

LRESULT CALLBACK ItemGrid::editorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return gridOf(window)->editorMessage(message, wParam, lParam);
}

// The pane is the parent of the fixed list view, so that list view's notifications arrive here and
// not at the table's parent.
LRESULT CALLBACK ItemGrid::fixedPaneProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
    ItemGrid& grid = *gridOf(window);
    if (message == WM_NOTIFY) {
        // The fixed list view's cells, colours and hover texts are the table's.
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom == grid.fixedList_) return grid.onNotify(header);
        return 0;
    }
    return ::CallWindowProcW(grid.fixedPaneBase_, window, message, wParam, lParam);
}

LRESULT CALLBACK ItemGrid::fixedListProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
    return gridOf(window)->fixedListMessage(message, wParam, lParam);
}

// The fixed list view keeps no row, scroll position or focus of its own: clicks move the grid's
// row, and wheel, keys and focus are handed to the table or the editor.
LRESULT ItemGrid::fixedListMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // As on the table: the row becomes current and the keys go into its text.
        LVHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::CallWindowProcW(fixedListBase_, fixedList_, LVM_SUBITEMHITTEST, 0,
                          reinterpret_cast<LPARAM>(&hit));
        // The hit is -1 below the last row; the current row then stays, but the focus still moves.
        if (hit.iItem >= 0) goToRow(hit.iItem);
        ::SetFocus(::IsWindowVisible(editor_) ? editor_ : list_);
        return 0;
    }
    case WM_RBUTTONUP: return showTableMenu(fixedList_, lParam);
    // listMessage lets the table scroll and then calls placeEditor, which begins with
    // syncFixedColumns and so brings this list view to the same top row.
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
        // The table scrolls; the fixed columns follow it.
        return ::SendMessageW(list_, message, wParam, lParam);
    case WM_SETFOCUS: ::SetFocus(::IsWindowVisible(editor_) ? editor_ : list_); return 0;
    case WM_NOTIFY: {
        // The number columns keep their width here too.
        const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
        // No column test is needed, as this list view has fixed columns only. TRUE refuses the
        // drag; a double click on a divider does nothing because the list view is not told of it.
        switch (notice->code) {
        case HDN_BEGINTRACKW:
        case HDN_BEGINTRACKA:
        case HDN_DIVIDERDBLCLICKW:
        case HDN_DIVIDERDBLCLICKA: return TRUE;
        default: break;
        }
        break;
    }
    default: break;
    }
    return ::CallWindowProcW(fixedListBase_, fixedList_, message, wParam, lParam);
}

// Works in two halves: what the grid takes over is answered before the list view sees it, and the
// rest goes to the list view first, after which the editor follows the new layout.
LRESULT ItemGrid::listMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == editor_) {
        if (HIWORD(wParam) == EN_CHANGE) storeEditorText();
        return 0;
    }
    // Taken before the list view, which would move its own focused item instead of current_.
    if (message == WM_KEYDOWN && isRowKey(wParam)) {
        moveByKey(wParam);
        return 0;
    }
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        // A click makes its row current and puts the keys into its text.
        LVHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::CallWindowProcW(listBase_, list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.iItem >= 0) goToRow(hit.iItem);
        ::SetFocus(::IsWindowVisible(editor_) ? editor_ : list_);
        return 0;
    }
    // The button went down above (and was taken there): the list view never saw it, so the
    // table's menu is asked for here.
    if (message == WM_RBUTTONUP) return showTableMenu(list_, lParam);
    // A header notifies its parent, which is the list view, so a resize can be stopped here before
    // the list view acts on it.
    if (message == WM_NOTIFY) {
        const auto* notice = reinterpret_cast<const NMHEADERW*>(lParam);
        const HWND header = reinterpret_cast<HWND>(::CallWindowProcW(listBase_, list_, LVM_GETHEADER, 0, 0));
        if (notice->hdr.hwndFrom == header && fixedColumnResize(*notice)) return TRUE;
    }
    // Must come before the placing below, which reads the scroll position and column widths this
    // call changes.
    const LRESULT result = ::CallWindowProcW(listBase_, list_, message, wParam, lParam);
    switch (message) {
    case WM_NOTIFY:
        // A column's width changed: the editor follows the text cell.
        switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
        case HDN_ITEMCHANGEDW:
        case HDN_ITEMCHANGEDA:
        case HDN_ENDTRACKW:
        case HDN_ENDTRACKA: placeEditor(); break;
        default: break;
        }
        break;
    // Everything here can move the text cell. WM_KEYDOWN is included because keys other than the
    // row keys, such as Left and Right, may scroll the table sideways.
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case LVM_SCROLL:
    case LVM_SETCOLUMNWIDTH:
    case WM_SIZE:
    case WM_KEYDOWN:
        placeEditor();
        break;
    case WM_SETFOCUS:
        // Focus that reaches the table by Tab goes on to the editor. With the editor hidden it
        // stays here, so placeEditor can park it on the table without it bouncing back.
        if (::IsWindowVisible(editor_)) ::SetFocus(editor_);
        break;
    default: break;
    }
    return result;
}

LRESULT ItemGrid::editorMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE:
        // Tab, Enter and Escape mean what the table says, not what a dialog would make of them.
        return ::CallWindowProcW(editorBase_, editor_, message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        // The same row keys as on the table, taken before the edit control can use them to move
        // its caret.
        if (isRowKey(wParam)) {
            moveByKey(wParam);
            return 0;
        }
        switch (wParam) {
        case VK_TAB: focusNextControl(::GetKeyState(VK_SHIFT) < 0); return 0;
        case VK_RETURN: toggleWholeSelection(); return 0;
        case VK_ESCAPE: return 0;  // undoes nothing
        default: break;
        }
        break;
    // The point is passed on unchanged, because WM_CONTEXTMENU already carries screen coordinates,
    // or -1 and -1 for the menu key.
    case WM_CONTEXTMENU:
        // Right click or the menu key while typing: the table's menu, which holds the editing
        // commands too, instead of the edit control's own, whose Undo would pass the table's by.
        ::SendMessageW(::GetAncestor(list_, GA_ROOT), WM_CONTEXTMENU,
                       reinterpret_cast<WPARAM>(list_), lParam);
        return 0;
    // These characters still arrive after their WM_KEYDOWN was taken, since the message loop
    // translates keys separately; a single-line edit control would beep at Tab or Enter.
    case WM_CHAR:
        // Tab, Enter, Escape, and Ctrl+Z and Ctrl+Y, which the window's undo and redo take.
        if (wParam == L'\t' || wParam == L'\r' || wParam == L'\n' || wParam == 0x1B ||
            wParam == 0x1A || wParam == 0x19) {
            return 0;
        }
        break;
    default: break;
    }
    return ::CallWindowProcW(editorBase_, editor_, message, wParam, lParam);
}

// A button message has client coordinates while WM_CONTEXTMENU needs screen ones, so the point is
// converted from the window that was clicked. The list view is named as the source in either case,
// so the main window sees one table. Negative coordinates, as on a monitor left of the primary
// one, survive the packing: -5 becomes 0xFFFB, which reads back as -5 when taken as signed.
LRESULT ItemGrid::showTableMenu(HWND clicked, LPARAM clientPoint) {
    POINT screen{GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
    ::ClientToScreen(clicked, &screen);
    ::SendMessageW(::GetAncestor(list_, GA_ROOT), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list_),
                   MAKELPARAM(screen.x, screen.y));
    return 0;
}

}  // namespace zarn::win
