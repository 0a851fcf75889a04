/*
 * Builds a small dialog in memory, without a resource, and runs it modally. askIndex lays out the
 * controls with DialogTemplate and passes the address of its local answer to the dialog;
 * dialogProc keeps that address in DWLP_USER and writes through it on OK. An answer left empty
 * does not tell a cancelled dialog from one confirmed without a valid number.
 */
#include "GoToIndexDialog.h"

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

namespace zarn::win {

namespace {

constexpr int kIndexField = 1001;

// A dialog template in memory: the header, then each control, every item DWORD-aligned.
class DialogTemplate {
public:
    DialogTemplate(const wchar_t* title, short width, short height) {
        DLGTEMPLATE header{};
        header.style = DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        header.cx = width;
        header.cy = height;
        append(&header, sizeof header);
        word(0);  // no menu
        word(0);  // the standard dialog class
        text(title);
        // Windows reads a font size and name here only because the style has DS_SETFONT; the order
        // of these fields is fixed.
        word(8);  // the font's size, then its name
        text(L"MS Sans Serif");
    }

    void control(const wchar_t* className, const wchar_t* caption, DWORD style, short x, short y,
                 short width, short height, WORD id) {
        align();
        DLGITEMTEMPLATE item{};
        item.style = WS_CHILD | WS_VISIBLE | style;
        item.x = x;
        item.y = y;
        item.cx = width;
        item.cy = height;
        item.id = id;
        append(&item, sizeof item);
        text(className);
        text(caption);
        word(0);  // no creation data
        // The header's count must match the controls that follow. It is reached through bytes_
        // anew each time, since appending may have moved the buffer.
        reinterpret_cast<DLGTEMPLATE*>(bytes_.data())->cdit++;
    }

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
    void append(const void* data, std::size_t size) {
        const auto* from = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), from, from + size);
    }
    void word(WORD value) { append(&value, sizeof value); }
    void text(const wchar_t* value) { append(value, (std::wcslen(value) + 1) * sizeof(wchar_t)); }
    // Pads with zeros: 62 bytes become 64, and 64 stay as they are.
    void align() {
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    }

    std::vector<std::uint8_t> bytes_;
};

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        return TRUE;  // the focus goes to the index field, the first tab stop
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            BOOL valid = FALSE;
            // TRUE accepts a sign, so "-5" gives -5. An empty field, or a number too large for an
            // int, leaves valid FALSE. No range is checked here, so the caller gets the number as
            // typed.
            const int index = static_cast<int>(::GetDlgItemInt(dialog, kIndexField, &valid, TRUE));
            auto* answer = reinterpret_cast<std::optional<int>*>(::GetWindowLongPtrW(dialog, DWLP_USER));
            if (valid) *answer = index;
            ::EndDialog(dialog, IDOK);
            return TRUE;
        }
        // Esc and the title bar's close button arrive as IDCANCEL too.
        if (LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

std::optional<int> askIndex(HWND owner) {
    DialogTemplate layout(L"Go to index", 150, 52);
    layout.control(L"STATIC", L"Index:", SS_LEFT, 7, 9, 30, 8, 0xFFFF);
    layout.control(L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, 7, 103, 12,
                   kIndexField);
    layout.control(L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 30, 50, 14, IDOK);
    layout.control(L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 93, 30, 50, 14, IDCANCEL);
    // The modal call returns only after the dialog has closed, so the pointer to this local holds
    // as long as dialogProc uses it. If the dialog cannot be created, the answer stays empty.
    std::optional<int> answer;
    ::DialogBoxIndirectParamW(reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(owner, GWLP_HINSTANCE)),
                              layout.get(), owner, &dialogProc,
                              reinterpret_cast<LPARAM>(&answer));
    return answer;
}

}  // namespace zarn::win
