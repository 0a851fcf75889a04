#include "StatusStrip.h"

#include <algorithm>

#include "Win32Text.h"

namespace zarn::win {

namespace {

// At the design size (792 pixels wide) the code page button ends at 320 and "About" begins at
// 714; the count takes 580 to 710, as in the Qt window.
constexpr int kStatusLeft = 328;
constexpr int kCountRightMargin = 82;
constexpr int kCountWidth = 130;
constexpr int kGap = 6;
// Narrower than this the status would show little more than its ellipsis.
constexpr int kStatusMinWidth = 80;

HWND label(HWND form, HFONT font, DWORD align) {
    const HWND window = ::CreateWindowExW(
        0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_CENTERIMAGE | align, 0, 0, 0, 0,
        form, nullptr, reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(form, GWLP_HINSTANCE)),
        nullptr);
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return window;
}

}  // namespace

StatusStrip::StatusStrip(HWND form, HFONT font)
    : findStatus_(label(form, font, SS_LEFT | SS_ENDELLIPSIS)),
      editCount_(label(form, font, SS_RIGHT)) {
    showEditedCount(0);
}

void StatusStrip::layOut(int width) {
    constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    const int countLeft = width - kCountRightMargin - kCountWidth;
    // A window narrower than the design shows the count only while it clears the code page
    // button, and the status only while it has room.
    const bool countFits = countLeft >= kStatusLeft;
    ::SetWindowPos(editCount_, nullptr, countLeft, 2, kCountWidth, 25,
                   flags | (countFits ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    const int statusWidth = std::max(0, countLeft - kGap - kStatusLeft);
    ::SetWindowPos(findStatus_, nullptr, kStatusLeft, 2, statusWidth, 25,
                   flags | (statusWidth >= kStatusMinWidth ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void StatusStrip::say(const std::string& message) {
    ::SetWindowTextW(findStatus_, toUtf16(message).c_str());
}

void StatusStrip::showEditedCount(std::size_t edited) {
    ::SetWindowTextW(editCount_, (L"Edited texts: " + std::to_wstring(edited)).c_str());
}

}  // namespace zarn::win
