#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "EditSession.h"

namespace zarn::win {

// The detail pane: a tool window beside the main window that shows the table's current row
// whole: the text it is a translation of (as the last Open listed it) and the text itself,
// each wrapped, with the marks of the cells and a line break after each line-break mark; the
// byte count of each in the code page; and whether the text lost or added a placeholder.
// Typing in the pane's text edits the cell, with the same undo. Hidden at start, so no control
// of the main window moves; F2 or the table's context menu shows and hides it.
class DetailPane {
public:
    static constexpr wchar_t kClassName[] = L"TDetailPane";

    // `owner`: the main window, which the pane stays above. `rowChanged` is called after the
    // pane stored a typed text into a row.
    DetailPane(HWND owner, EditSession& session, HFONT font,
               std::function<void(int row)> rowChanged);
    ~DetailPane();
    DetailPane(const DetailPane&) = delete;
    DetailPane& operator=(const DetailPane&) = delete;

    HWND handle() const { return window_; }
    bool shown() const { return ::IsWindowVisible(window_) != FALSE; }
    void toggle() { setShown(!shown()); }
    // Shown beside the main window's right edge, below `above` when that window is shown.
    void setShown(bool shown, HWND above = nullptr);

    // The table's current row moved, or its texts changed: the pane shows the row anew.
    void currentRowChanged(int row);
    void refresh();

    // The parts, for tests.
    HWND title() const { return title_; }
    HWND sourceBytes() const { return sourceBytes_; }
    HWND sourceView() const { return source_; }
    HWND textBytes() const { return textBytes_; }
    HWND textEdit() const { return text_; }
    HWND placeholderResult() const { return placeholders_; }

    // A shown text (VisibleText) as the pane's edit controls show it: a line break (CR LF)
    // after each line-break mark; a carriage return mark directly before a line feed mark takes
    // none of its own.
    static std::wstring withBreaks(std::u16string_view shown);
    // Back: the pane's own line breaks go; a line break typed or pasted becomes a line feed
    // mark.
    static std::u16string withoutBreaks(std::wstring_view paneText);

private:
    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK textProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT textMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void layOut();
    void textTyped();
    // Puts `paneText` into the text edit with the caret at `caret`, as the program's change.
    void showText(const std::wstring& paneText, std::size_t caret);

    EditSession& session_;
    std::function<void(int)> rowChanged_;
    HWND window_ = nullptr;
    HWND title_ = nullptr;
    HWND sourceBytes_ = nullptr;
    HWND source_ = nullptr;
    HWND textBytes_ = nullptr;
    HWND text_ = nullptr;
    HWND placeholders_ = nullptr;
    WNDPROC textBase_ = nullptr;
    int row_ = -1;
    bool problem_ = false;   // the placeholder line shows a problem (drawn in red)
    bool updating_ = false;  // the pane is showing the row: no edit of the user
};

}  // namespace zarn::win
