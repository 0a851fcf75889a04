/*
 * Builds the texts of the failures that name a file, and the errors that carry them. The functions
 * that take a system code put its trimmed text behind the path through systemReasonText, which off
 * Windows is just errnoReasonText. The ResError is returned, not thrown, so throwing it is left to
 * the caller.
 */
#include "ResError.h"

#include <cstring>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include "Win32Text.h"
#endif

namespace zarn {

namespace {

// Systems end their texts with a full stop, a blank or a line end; the messages go on after
// the reason, so those are taken off.
std::string trimmedReason(std::string reason) {
    // The empty test must come first: back() on an empty string is undefined. A text ending in
    // ".\r\n" loses all three characters, last one first.
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ' ||
                               reason.back() == '\r' || reason.back() == '\n')) {
        reason.pop_back();
    }
    return reason;
}

}  // namespace

std::string errnoReasonText(int errnoValue) { return trimmedReason(std::strerror(errnoValue)); }

#ifdef _WIN32
std::string systemReasonText(int systemError) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the call stores a buffer of its own in text, hence the cast; LocalFree
    // must release it, after toUtf8 has read it. Length 0 means no message was found, so the
    // number stands in.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(systemError), 0, reinterpret_cast<wchar_t*>(&text), 0,
        nullptr);
    std::string reason = length == 0 ? "System error " + std::to_string(systemError)
                                     : toUtf8(std::wstring_view(text, length));
    if (text != nullptr) ::LocalFree(text);
    return trimmedReason(std::move(reason));
}
#else
std::string systemReasonText(int systemError) { return errnoReasonText(systemError); }
#endif

ResError cannotOpenFile(const std::string& path, int systemError) {
    return ResError("Cannot open file \"" + path + "\". " + systemReasonText(systemError));
}

ResError cannotCreateFile(const std::string& path, int systemError) {
    return ResError("Cannot create file \"" + path + "\". " + systemReasonText(systemError));
}

ResError sourceChanged(const std::string& path) {
    return ResError("File \"" + path +
                    "\" has changed since it was opened: its header or offset table is not the "
                    "one listed. Open it again before saving");
}

}  // namespace zarn
