// The real file system of the Windows edition. Paths are UTF-8 in the program and UTF-16 for
// the Win32 API. The sharing rules are Windows' own share modes: the held source is opened
// with FILE_SHARE_READ (readers welcome, writers denied), an export or output file with no
// sharing at all ("for this program's use alone"). Failures carry GetLastError's code, whose
// text the messages show.

#include <windows.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "Commands.h"
#include "FileSystem.h"
#include "ResError.h"
#include "Win32Text.h"

namespace zarn {

namespace {

// Owns a file handle; closes it on every path.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(Handle&& other) noexcept
        : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&&) = delete;
    ~Handle() {
        if (valid()) ::CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

int lastError() { return static_cast<int>(::GetLastError()); }

// The volume and the file index name a file whatever path it was opened under (hard links).
bool identityOf(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return false;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return true;
}

// ReadFile and WriteFile take at most a DWORD's worth of bytes at a time.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

OVERLAPPED at(std::int64_t offset) {
    OVERLAPPED position{};
    const auto value = static_cast<std::uint64_t>(offset);
    position.Offset = static_cast<DWORD>(value & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(value >> 32);
    return position;
}

class Win32InputFile final : public InputFile {
public:
    Win32InputFile(std::string path, Handle handle, FileIdentity identity)
        : path_(std::move(path)), handle_(std::move(handle)), identity_(identity) {}

    const std::string& path() const override { return path_; }
    FileIdentity identity() const override { return identity_; }

    std::int64_t size() override {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(handle_.get(), &size)) throw ResError(kStreamReadError);
        return size.QuadPart;
    }

    std::size_t readAt(std::int64_t offset, void* buffer, std::size_t count) override {
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            OVERLAPPED position = at(offset + static_cast<std::int64_t>(done));
            const auto wanted = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
            DWORD got = 0;
            if (!::ReadFile(handle_.get(), out + done, wanted, &got, &position)) {
                if (::GetLastError() == ERROR_HANDLE_EOF) break;
                throw ResError(kStreamReadError);
            }
            if (got == 0) break;  // end of file
            done += got;
        }
        return done;
    }

private:
    std::string path_;
    Handle handle_;
    FileIdentity identity_;
};

class Win32OutputFile final : public OutputFile {
public:
    Win32OutputFile(std::string path, Handle handle)
        : path_(std::move(path)), handle_(std::move(handle)) {}

    const std::string& path() const override { return path_; }

    void write(const void* data, std::size_t count) override {
        const auto* in = static_cast<const char*>(data);
        while (count > 0) {
            const auto piece = static_cast<DWORD>(std::min(count, kLargestTransfer));
            DWORD put = 0;
            if (!::WriteFile(handle_.get(), in, piece, &put, nullptr) || put == 0) {
                throw ResError(kStreamWriteError);
            }
            in += put;
            count -= put;
        }
    }

private:
    std::string path_;
    Handle handle_;
};

class Win32FileSystem final : public FileSystem {
public:
    std::unique_ptr<InputFile> openRead(const std::string& path) override {
        // A folder cannot be opened this way (no FILE_FLAG_BACKUP_SEMANTICS): "Access is
        // denied", as Windows says it.
        Handle handle(::CreateFileW(toUtf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!handle.valid()) throw cannotOpenFile(path, lastError());
        // Only files on a disk: a device or a pipe may never end.
        if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
            throw cannotOpenFile(path, ERROR_INVALID_PARAMETER);
        }
        FileIdentity identity;
        if (!identityOf(handle.get(), identity)) throw cannotOpenFile(path, lastError());
        return std::make_unique<Win32InputFile>(path, std::move(handle), identity);
    }

    std::unique_ptr<OutputFile> create(const std::string& path,
                                       const InputFile* heldSource) override {
        const std::wstring name = toUtf16(path);
        // A symbolic link of that name is replaced by a new file, never written through.
        const DWORD attributes = ::GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (!::DeleteFileW(name.c_str())) throw cannotCreateFile(path, lastError());
        }
        // No sharing: the file is this program's alone while it is written. CREATE_ALWAYS
        // empties an existing file only once the handle is granted, so the held source
        // (opened with writers denied, under whatever name or hard link) and a file another
        // program holds are refused with a sharing violation before a byte of them changes:
        // Windows itself keeps heldSource safe.
        (void)heldSource;
        Handle handle(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!handle.valid()) throw cannotCreateFile(path, lastError());
        if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
            throw cannotCreateFile(path, ERROR_INVALID_PARAMETER);
        }
        return std::make_unique<Win32OutputFile>(path, std::move(handle));
    }

    bool isFile(const std::string& path) override {
        const DWORD attributes = ::GetFileAttributesW(toUtf16(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
};

}  // namespace

FileSystem& systemFileSystem() {
    static Win32FileSystem fileSystem;
    return fileSystem;
}

std::string runningProgramFolder() {
    std::wstring path = runningExecutablePath();
    path.resize(path.find_last_of(L"\\/") + 1);  // npos + 1 == 0: nothing
    return toUtf8(path);
}

}  // namespace zarn
