/*
 * Converts text between UTF-8 and UTF-16, measuring the result with one call and filling it with a
 * second, and finds the running program's path.
 */
#include "Win32Text.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

namespace zarn {

namespace {

int checkedLength(std::size_t size) {
    // The API takes int lengths; a larger size could turn negative, and -1 means zero-terminated
    // text.
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("text too long for the Win32 API");
    }
    return static_cast<int>(size);
}

}  // namespace

std::wstring toUtf16(std::string_view utf8) {
    // The API treats a length of zero as an error.
    if (utf8.empty()) return {};
    const int length = checkedLength(utf8.size());
    // With the length given, no terminating zero is counted: the two bytes of "é" give wide = 1.
    const int wide = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), wide);
    return out;
}

std::string toUtf8(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int length = checkedLength(utf16.size());
    const int narrow =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(narrow), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, out.data(), narrow, nullptr, nullptr);
    return out;
}

std::wstring runningExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A path cut short returns the full buffer size, so only a smaller length is whole: 260
        // grows to 520.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // cut short: again with more room
    }
}

}  // namespace zarn
