#include "ResError.h"

#ifdef _WIN32
#include <windows.h>

#include "Win32Text.h"
#else
#include <cstring>
#endif

namespace zarn {

#ifdef _WIN32
std::string systemReasonText(int systemError) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(systemError), 0, reinterpret_cast<wchar_t*>(&text), 0,
        nullptr);
    std::string reason = length == 0 ? "System error " + std::to_string(systemError)
                                     : toUtf8(std::wstring_view(text, length));
    if (text != nullptr) ::LocalFree(text);
#else
std::string systemReasonText(int systemError) {
    std::string reason = std::strerror(systemError);
#endif
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ' ||
                               reason.back() == '\r' || reason.back() == '\n')) {
        reason.pop_back();
    }
    return reason;
}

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
