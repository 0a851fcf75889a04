#include "Win32Floor.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace zarn::bench {

namespace {

[[noreturn]] void fail(const char* what, const std::wstring& path) {
    char message[512];
    std::snprintf(message, sizeof message, "%s %ls: error %lu", what, path.c_str(),
                  static_cast<unsigned long>(::GetLastError()));
    throw std::runtime_error(message);
}

std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::vector<char> readAll(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) fail("cannot open", path);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) fail("cannot measure", path);
    std::vector<char> bytes(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const auto wanted =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!::ReadFile(file, bytes.data() + done, wanted, &got, nullptr) || got == 0) {
            fail("cannot read", path);
        }
        done += got;
    }
    ::CloseHandle(file);
    return bytes;
}

// Whether the open of `file` reached another file than `expected` ("\??\" and the full path):
// a symbolic link followed. Under Wine a Unix link looks like a plain file, and the name of the
// handle's object, which Wine gives as the DOS path the open reached, is the cheapest way to
// tell. Errors count as no link: the floor only pays for the call.
bool reachedThroughLink(HANDLE file, const std::wstring& expected) {
    alignas(UNICODE_STRING) char buffer[4096];
    ULONG length = 0;
    if (!NT_SUCCESS(::NtQueryObject(file, ObjectNameInformation, buffer, sizeof buffer, &length))) {
        return false;
    }
    const UNICODE_STRING& name = reinterpret_cast<const UNICODE_STRING&>(buffer);
    return ::CompareStringOrdinal(name.Buffer, static_cast<int>(name.Length / sizeof(wchar_t)),
                                  expected.c_str(), static_cast<int>(expected.size()),
                                  TRUE) != CSTR_EQUAL;
}

std::int32_t i32At(const std::vector<char>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value =
            (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

double openFloorWin32(const std::string& containerPath, const std::string& exportFolder,
                      bool textContainer, const std::string& palettePath,
                      bool checkLinks) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<char> bytes = readAll(wide(containerPath));
    const std::vector<char> palette =
        textContainer ? std::vector<char>() : readAll(wide(palettePath));

    // A well-formed container from the generator: no checks on the offsets.
    const std::int32_t dataStart = i32At(bytes, 2);
    const std::int32_t count = (dataStart - 10) / 4;
    std::wstring path = wide(exportFolder);
    const std::size_t folderLength = path.size();
    // The object name that an export file reached under its own path has.
    std::wstring expected;
    std::size_t expectedFolderLength = 0;
    if (checkLinks) {
        wchar_t full[MAX_PATH];
        const DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
        if (length == 0 || length >= MAX_PATH) fail("cannot resolve", path);
        expected = L"\\??\\" + std::wstring(full, length);
        expectedFolderLength = expected.size();
    }
    std::vector<char> staging;  // an image and the palette, for one WriteFile
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t position =
            k == 0 ? dataStart : dataStart + i32At(bytes, 10 + 4 * (k - 1));
        const std::int32_t size = dataStart + i32At(bytes, 10 + 4 * k) - position;
        if (!textContainer && size <= 1) continue;
        wchar_t name[24];
        std::swprintf(name, 24, L"%.4d%ls", k, textContainer ? L".txt" : L".pcx");
        path.resize(folderLength);
        path += name;

        const char* data = bytes.data() + position;
        auto length = static_cast<DWORD>(size);
        if (!textContainer) {
            staging.assign(data, data + size);
            staging.insert(staging.end(), palette.begin(), palette.end());
            data = staging.data();
            length = static_cast<DWORD>(staging.size());
        }
        // Written over the old file and cut to length only when the old file was longer, as
        // the POSIX floor does: an emptied file costs a flush at close on ext4 under Wine.
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) fail("cannot create", path);
        if (checkLinks) {
            expected.resize(expectedFolderLength);
            expected += name;
            if (reachedThroughLink(file, expected)) fail("reached through a link", path);
        }
        LARGE_INTEGER old{};
        if (!::GetFileSizeEx(file, &old)) fail("cannot measure", path);
        DWORD put = 0;
        if (!::WriteFile(file, data, length, &put, nullptr) || put != length) {
            fail("cannot write", path);
        }
        if (old.QuadPart > length && !::SetEndOfFile(file)) fail("cannot cut", path);
        ::CloseHandle(file);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace zarn::bench
