#pragma once

// UTF-8, the program's text everywhere, to and from UTF-16, the Win32 API's; and the
// executable's own path. Windows only.

#include <string>
#include <string_view>

namespace zarn {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring toUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string toUtf8(std::wstring_view utf16);

// The full path of the running executable (GetModuleFileNameW); empty when it cannot be told.
std::wstring runningExecutablePath();

}  // namespace zarn
