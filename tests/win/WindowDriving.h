#pragma once

// What the Windows window tests share to read the window and to drive its keys.
#include <windows.h>

#include <string>

namespace zarn::test {

// The application's title, which its message boxes carry.
inline constexpr wchar_t kTitle[] = L"Zarn RES Text Editor";

inline std::wstring textOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A control's place and size in its parent's client area.
inline RECT placeOf(HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

inline RECT windowRect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

inline bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The key going down in `target`, as the window's message loop hands it to the shortcuts.
inline MSG keyDown(HWND target, WPARAM key) {
    MSG message{};
    message.hwnd = target;
    message.message = WM_KEYDOWN;
    message.wParam = key;
    return message;
}

// Holds the Ctrl (and Shift) keys down for as long as it lives.
class HeldKeys {
public:
    explicit HeldKeys(bool shift) {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(keys);
    }
    ~HeldKeys() {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = 0;
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;
};

// Runs the thread's messages (timers and input among them) until `done` holds: true then, false
// when it still does not after a minute (a wait for the window, not a measured time).
template <class Condition>
bool pumpMessagesUntil(Condition done) {
    const ULONGLONG giveUp = ::GetTickCount64() + 60'000;
    while (!done()) {
        if (::GetTickCount64() > giveUp) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        for (MSG message{}; ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return true;
}

}  // namespace zarn::test
