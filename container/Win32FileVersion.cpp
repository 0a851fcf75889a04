/*
 * Reads the fixed version numbers in a file's version resource and gives them as four dotted
 * numbers. The path goes to the ANSI code page first, then the resource is sized, loaded and
 * queried. A failure of these system calls gives an empty string, not an exception.
 */
#include <windows.h>

#include <cstdio>
#include <vector>

#include "FileVersion.h"
#include "Win32Text.h"

namespace zarn {

namespace {

// The path in the ANSI code page, for the A functions. A path that the page cannot hold
// goes by its short (8.3) name, which is plain ASCII, where the volume keeps one.
std::string ansiPathOf(const std::string& path) {
    const std::wstring wide = toUtf16(path);
    BOOL lossy = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a similar letter could stand in unnoticed and the path name
    // another file. The -1 makes length count the terminating zero.
    const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1,
                                             nullptr, 0, nullptr, &lossy);
    if (length > 0 && !lossy) {
        std::string ansi(static_cast<std::size_t>(length), '\0');
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi.data(),
                              length, nullptr, nullptr);
        ansi.pop_back();  // the terminating zero
        return ansi;
    }
    std::wstring shortName(MAX_PATH, L'\0');
    const DWORD shortLength = ::GetShortPathNameW(wide.c_str(), shortName.data(),
                                                  static_cast<DWORD>(shortName.size()));
    // A buffer too small gives the size needed, hence the upper check.
    if (shortLength == 0 || shortLength >= shortName.size()) return {};
    shortName.resize(shortLength);
    return toUtf8(shortName);  // ASCII: the same bytes in every code page
}

}  // namespace

std::string fileVersionOf(const std::string& path) {
    const std::string ansiPath = ansiPathOf(path);
    if (ansiPath.empty()) return {};
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(ansiPath.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<char> block(size);
    if (!::GetFileVersionInfoA(ansiPath.c_str(), 0, size, block.data())) return {};
    void* value = nullptr;
    UINT length = 0;
    char root[] = "\\";
    // The root block holds the fixed numbers; value points into block, which must live until they
    // are formatted.
    if (!::VerQueryValueA(block.data(), root, &value, &length) ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return {};
    }
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    if (info->dwSignature != VS_FFI_SIGNATURE) return {};
    char version[48];
    std::snprintf(version, sizeof version, "%lu.%lu.%lu.%lu",
                  static_cast<unsigned long>(HIWORD(info->dwFileVersionMS)),
                  static_cast<unsigned long>(LOWORD(info->dwFileVersionMS)),
                  static_cast<unsigned long>(HIWORD(info->dwFileVersionLS)),
                  static_cast<unsigned long>(LOWORD(info->dwFileVersionLS)));
    return version;
}

std::string runningProgramVersion() {
    const std::wstring path = runningExecutablePath();
    return path.empty() ? std::string() : fileVersionOf(toUtf8(path));
}

}  // namespace zarn
