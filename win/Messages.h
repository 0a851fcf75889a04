#pragma once

#include <windows.h>

#include <string>

namespace zarn::win {

// The application title: the caption of every notice and error box.
inline constexpr wchar_t kApplicationTitle[] = L"Zarn RES Text Editor";

// The error box's text: the message, with a full stop appended when its last character comes
// after the full stop ("Stream read error" gets one, a message ending in '.' or empty does not).
std::wstring errorBoxText(const std::wstring& message);

// A notice of the program's own: no icon, one OK button, the application title as caption,
// modal for the window.
void showNotice(HWND owner, const std::wstring& text);
// The error box: the error icon, one OK button, the application title, errorBoxText(message).
void showError(HWND owner, const std::wstring& message);
// Shows the exception in flight in the error box (call from a catch block). Library messages
// are UTF-8.
void showCurrentException(HWND owner);

}  // namespace zarn::win
