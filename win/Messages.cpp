/*
 * Shows modal message boxes, including one for the exception being handled: its text is converted
 * to UTF-16 and goes through showError, where errorBoxText completes the sentence.
 */
#include "Messages.h"

#include <exception>
#include <new>

#include "ResError.h"
#include "Win32Text.h"

namespace zarn::win {

std::wstring errorBoxText(const std::wstring& message) {
    // Letters and digits sort after the full stop, so "error 5" gains one; ')' and '!' sort before
    // it and stay last.
    if (!message.empty() && message.back() > L'.') return message + L'.';
    return message;
}

void showNotice(HWND owner, const std::wstring& text) {
    ::MessageBoxW(owner, text.c_str(), kApplicationTitle, MB_OK);
}

void showError(HWND owner, const std::wstring& message) {
    ::MessageBoxW(owner, errorBoxText(message).c_str(), kApplicationTitle, MB_OK | MB_ICONERROR);
}

void showCurrentException(HWND owner) {
    try {
        // Rethrown so that its type picks the handler; with no exception in flight this ends in
        // std::terminate.
        throw;
    } catch (const std::bad_alloc&) {
        showError(owner, toUtf16(kOutOfMemory));
    } catch (const std::exception& error) {
        showError(owner, toUtf16(error.what()));
    } catch (...) {
        showError(owner, L"Unknown error");
    }
}

}  // namespace zarn::win
