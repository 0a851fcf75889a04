#pragma once

// The system errors that the tests provoke or inject, and the reason texts the messages carry:
// errno values and their texts on POSIX; GetLastError codes on Windows, whose texts come from
// the system's message table (Windows and Wine word some of them differently, see
// Win32FileSystemTest).

#include <string>

#include "ResError.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace zarn::test {

#ifdef _WIN32
inline constexpr int kNoSuchFile = ERROR_FILE_NOT_FOUND;
inline constexpr int kNoSuchFolder = ERROR_PATH_NOT_FOUND;
inline constexpr int kIsAFolder = ERROR_ACCESS_DENIED;  // a folder opened as a file
inline constexpr int kPermissionDenied = ERROR_ACCESS_DENIED;
inline constexpr int kBusy = ERROR_SHARING_VIOLATION;
inline constexpr int kDiskFull = ERROR_DISK_FULL;
inline constexpr int kIoError = ERROR_IO_DEVICE;

inline std::string reasonOf(int systemError) { return systemReasonText(systemError); }
#else
inline constexpr int kNoSuchFile = ENOENT;
inline constexpr int kNoSuchFolder = ENOENT;
inline constexpr int kIsAFolder = EISDIR;
inline constexpr int kPermissionDenied = EACCES;
inline constexpr int kBusy = EBUSY;
inline constexpr int kDiskFull = ENOSPC;
inline constexpr int kIoError = EIO;

// The texts spelled out, so that the POSIX tests pin the exact messages.
inline std::string reasonOf(int systemError) {
    switch (systemError) {
    case ENOENT: return "No such file or directory";
    case EISDIR: return "Is a directory";
    case EACCES: return "Permission denied";
    case EBUSY: return "Device or resource busy";
    case ENOSPC: return "No space left on device";
    case EIO: return "Input/output error";
    default: return systemReasonText(systemError);
    }
}
#endif

}  // namespace zarn::test
