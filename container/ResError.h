#pragma once

#include <stdexcept>
#include <string>

namespace zarn {

// Every failure that ends a command. what() is the exact text the error box shows
// (before the box adds its full stop).
class ResError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Save was asked for while the chosen name names no file: the window shows this as a plain
// notice, not as an error box, and nothing has changed.
class NoSourceFile : public ResError {
public:
    NoSourceFile() : ResError("Silly Person, you must open as RES file first") {}
};

inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kStreamWriteError = "Stream write error";
inline constexpr const char* kOutOfMemory = "Out of memory";

// The system's text for an error code: errno's on POSIX, GetLastError's on Windows (its
// message in UTF-8), without the trailing full stops, blanks and line ends systems add.
std::string systemReasonText(int systemError);
// The C library's text for an errno value, trimmed the same way: for calls that report
// through errno on every system (fopen, the standard streams).
std::string errnoReasonText(int errnoValue);

// "Cannot open file "PATH". REASON" / "Cannot create file "PATH". REASON", REASON being
// systemReasonText(systemError).
ResError cannotOpenFile(const std::string& path, int systemError);
ResError cannotCreateFile(const std::string& path, int systemError);

// A Save found that the container at path no longer holds what its rows were listed from.
ResError sourceChanged(const std::string& path);

}  // namespace zarn
