#pragma once

#include <windows.h>
// (the common controls need windows.h first)
#include <commctrl.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EditSession.h"
#include "TextFinder.h"

namespace zarn::win {

// SG1: the item table as an owner-data report list view over the EditSession's rows (cells
// computed when drawn, so a million rows cost nothing more), with an edit control kept over
// the current row's text cell: the in-place editor, always shown. Texts are shown with the
// marks of their invisible bytes; every change in the editor is stored into the table at once,
// and what the code page cannot hold is refused as it is typed. Edited rows are tinted.
class ItemGrid {
public:
    static constexpr int kColumnCount = 5;
    static constexpr int kFixedColumns = 4;
    static constexpr int kNumberColumnWidth = 48;
    static constexpr int kTextColumnWidth = 560;
    static constexpr int kRowHeight = 16;

    ItemGrid(HWND parent, int id, EditSession& session, HFONT font);
    ItemGrid(const ItemGrid&) = delete;
    ItemGrid& operator=(const ItemGrid&) = delete;

    HWND handle() const { return list_; }
    HWND editor() const { return editor_; }
    // The number columns kept in place over the table's left edge while its text column is
    // scrolled sideways: a list view of the four number columns on the same rows, shown only
    // then.
    HWND fixedColumns() const { return fixedList_; }

    // The table's rows and header changed (a command ran): the view shows them anew, the
    // editor shows the stored text of the current row and stores nothing back.
    void tableChanged();
    // Moves the current row (0-based item row) and shows it; the editor selects its whole text.
    // The current row is the grid's own, not the list view's selection.
    void goToRow(int row);
    int currentRow() const { return current_; }
    // Called with the new current row whenever it moves or the rows are listed anew.
    std::function<void(int)> onCurrentRowChanged;
    // Texts of these rows were typed elsewhere (the detail pane): the rows and the editor show
    // them anew, and onTextsChanged hears of it as typing.
    void rowsChanged(const std::vector<int>& rows);

    // Undoes or redoes one step of the edit session, wherever the focus is, and shows the rows
    // it changed.
    void undo();
    void redo();

    // Stores new texts (row, bytes; rows ascending) as one undo step, a replace, and shows them.
    void storeTexts(std::vector<std::pair<int, std::string>> texts);

    // Called after the texts changed: typed, replaced, undone or redone, or listed anew.
    enum class TextsChange { Typed, Replaced, UndoneOrRedone, Listed };
    std::function<void(TextsChange)> onTextsChanged;

    // WM_NOTIFY from the list view or its header, passed on by the window. Returns the result.
    LRESULT onNotify(NMHDR* header);

private:
    static LRESULT CALLBACK listProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK editorProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK fixedPaneProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK fixedListProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT fixedListMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Shows the number columns in place when the text column is scrolled, on the table's rows.
    void syncFixedColumns();
    void redrawRow(int row);
    LRESULT listMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT editorMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // A right click released at `clientPoint` of `clicked`: the window shows the table's menu
    // there (WM_CONTEXTMENU from the table).
    LRESULT showTableMenu(HWND clicked, LPARAM clientPoint);

    // True for a header notice that would change a number column's width: only the text
    // column's divider moves.
    static bool fixedColumnResize(const NMHEADERW& notice);
    void setHeaderLabels();
    // Up, Down, Page Up, Page Down, Ctrl+Home and Ctrl+End move the current row.
    static bool isRowKey(WPARAM key);
    void moveByKey(WPARAM key);
    std::wstring cellText(int row, int column) const;
    // The hover text of a row: its original when edited, its placeholder problem.
    std::wstring rowTip(int row) const;
    // Puts the editor over the current row's text cell, or hides it while that row is out of
    // sight.
    void placeEditor();
    void showCurrentText();
    void storeEditorText();
    void toggleWholeSelection();
    void focusNextControl(bool backwards);

    // Shows these rows anew without telling onTextsChanged.
    void showRows(const std::vector<int>& rows);
    void textsChanged(TextsChange change) {
        if (onTextsChanged) onTextsChanged(change);
    }

    EditSession& session_;
    const ItemTable& table_;
    HWND list_ = nullptr;
    HWND editor_ = nullptr;
    WNDPROC listBase_ = nullptr;
    WNDPROC editorBase_ = nullptr;
    HWND fixedPane_ = nullptr;  // clips the fixed list view's scroll bar away
    HWND fixedList_ = nullptr;
    WNDPROC fixedPaneBase_ = nullptr;
    WNDPROC fixedListBase_ = nullptr;
    int current_ = 0;
    bool showingText_ = false;      // the editor's text is being set by the program
    std::wstring editorText_;       // what the editor shows, as last stored
};

}  // namespace zarn::win
