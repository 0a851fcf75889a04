// The real file system of the Windows edition. Paths are UTF-8 in the program and UTF-16 for
// the Win32 API. The sharing rules are Windows' own share modes: the held source is opened
// with FILE_SHARE_READ (readers welcome, writers denied), an export or output file with no
// sharing at all ("for this program's use alone"). Failures carry GetLastError's code, whose
// text the messages show.

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <iterator>
#include <random>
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
    // Closes now; false when the system reports that the file could not be closed cleanly.
    bool close() {
        return !valid() || ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
    }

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

// Writes all count bytes at the file position or throws ResError(kStreamWriteError); what was
// written before the failure stays. Adds the bytes written to `written`.
void writeAll(const Handle& file, const void* data, std::size_t count, std::int64_t& written) {
    const auto* in = static_cast<const char*>(data);
    while (count > 0) {
        const auto piece = static_cast<DWORD>(std::min(count, kLargestTransfer));
        DWORD put = 0;
        if (!::WriteFile(file.get(), in, piece, &put, nullptr) || put == 0) {
            throw ResError(kStreamWriteError);
        }
        in += put;
        count -= put;
        written += put;
    }
}

// Writes over what an existing file held and cuts off the rest when closed, so the file ends
// up holding exactly what was written, on every path. Emptying it up front instead costs a
// write-out of every replaced file at close where Wine keeps the files on ext4 (auto_da_alloc):
// tens of times slower for the many small export files of an Open.
class Win32OutputFile final : public OutputFile {
public:
    Win32OutputFile(std::string path, Handle handle, std::int64_t oldSize)
        : path_(std::move(path)), handle_(std::move(handle)), oldSize_(oldSize) {}
    Win32OutputFile(const Win32OutputFile&) = delete;
    Win32OutputFile& operator=(const Win32OutputFile&) = delete;
    ~Win32OutputFile() override {
        // The file position is where the last write ended.
        if (written_ < oldSize_) (void)::SetEndOfFile(handle_.get());
    }

    const std::string& path() const override { return path_; }

    void write(const void* data, std::size_t count) override {
        writeAll(handle_, data, count, written_);
    }

private:
    std::string path_;
    Handle handle_;
    std::int64_t oldSize_;
    std::int64_t written_ = 0;
};

std::wstring folderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring nameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Creates a new file of a name no other file has, beside `target`: ".NAME.XXXXXX.part" with
// six random letters or digits, for this program's use alone. Sets the system error and
// returns an invalid handle when it cannot be made.
Handle createTemporaryBeside(const std::wstring& target, std::wstring& temporary) {
    static constexpr wchar_t kLetters[] =
        L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folderOf(target) + L"." + nameOf(target) + L".";
        for (int i = 0; i < 6; ++i) temporary += kLetters[random() % (std::size(kLetters) - 1)];
        temporary += L".part";
        Handle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid() || ::GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return Handle(INVALID_HANDLE_VALUE);
}

// The new content of a target, written to a temporary file beside it and moved over it by
// commit(). The target itself, if it exists, stays open without sharing until then, so that
// no other program takes it meanwhile.
class Win32ReplacingFile final : public ReplacingFile {
public:
    Win32ReplacingFile(std::string path, std::wstring temporary, Handle file, Handle target)
        : path_(std::move(path)),
          temporary_(std::move(temporary)),
          file_(std::move(file)),
          target_(std::move(target)) {}
    Win32ReplacingFile(const Win32ReplacingFile&) = delete;
    Win32ReplacingFile& operator=(const Win32ReplacingFile&) = delete;
    ~Win32ReplacingFile() override {
        if (committed_) return;
        file_.close();
        ::DeleteFileW(temporary_.c_str());
    }

    const std::string& path() const override { return path_; }

    void write(const void* data, std::size_t count) override {
        if (committed_) throw ResError(kStreamWriteError);
        writeAll(file_, data, count, written_);
    }

    void commit() override {
        if (committed_) return;
        // On the disk before the move: after a power loss the name holds the old file or the
        // whole new one, never a new name over missing data.
        if (!::FlushFileBuffers(file_.get()) || !file_.close()) throw ResError(kStreamWriteError);
        // The target's handle must go first: Windows moves nothing over an open file.
        target_.close();
        if (!::MoveFileExW(temporary_.c_str(), toUtf16(path_).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            throw cannotCreateFile(path_, lastError());
        }
        committed_ = true;
    }

private:
    std::string path_;
    std::wstring temporary_;
    Handle file_;
    Handle target_;
    bool committed_ = false;
    std::int64_t written_ = 0;
};

// A symbolic link of that name that Windows shows as one (a reparse point, also when it points
// nowhere) is deleted, so that a new file takes its place and what it points to is never made.
void removeSymbolicLink(const std::wstring& name, const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (!::DeleteFileW(name.c_str())) throw cannotCreateFile(path, lastError());
    }
}

// A path as the system spells it, without the "\\?\" prefix (a UNC path as "\\server\...").
std::wstring withoutLongPrefix(std::wstring path) {
    if (path.rfind(LR"(\\?\UNC\)", 0) == 0) return LR"(\\)" + path.substr(8);
    if (path.rfind(LR"(\\?\)", 0) == 0) return path.substr(4);
    return path;
}

// The full path of the file or folder that `handle` is open on, all links followed; empty when
// the system cannot say.
std::wstring finalPathOf(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return withoutLongPrefix(std::move(path));
        }
        path.resize(length);  // too small: length is the size needed
    }
}

// `name` made absolute: the current folder, "." and ".." and "/" resolved, no link followed.
std::wstring fullPathOf(const std::wstring& name) {
    const DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0) return {};
    std::wstring path(size, L'\0');
    const DWORD length = ::GetFullPathNameW(name.c_str(), size, path.data(), nullptr);
    if (length == 0 || length >= size) return {};
    path.resize(length);
    return withoutLongPrefix(std::move(path));
}

bool sameName(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The name of the object that `handle` is open on, as the system keeps it; empty when it
// cannot say. Under Wine that is the DOS path the open reached, links followed
// ("\??\Z:\..."); Windows names the volume's device instead.
std::wstring objectNameOf(HANDLE handle) {
    alignas(OBJECT_NAME_INFORMATION) char buffer[4096];
    ULONG length = 0;
    if (!NT_SUCCESS(::NtQueryObject(handle, ObjectNameInformation, buffer, sizeof buffer,
                                    &length))) {
        return {};
    }
    const UNICODE_STRING& name = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buffer)->Name;
    return std::wstring(name.Buffer, name.Length / sizeof(wchar_t));
}

// The folder whose file the full look-up below last found under its own name, and the object
// name that the folder's files have: under Wine the folder's resolved path ("\??\Z:\real\dat\"
// when dat\ is reached through a link), on Windows its path on the volume's device. The
// folder's other files then take one call too.
struct KnownFolder {
    std::wstring requested;   // as fullPathOf() gives it, ending in a backslash
    std::wstring objectName;  // ending in a backslash
};

bool endsWithName(const std::wstring& path, const std::wstring& name) {
    return path.size() > name.size() && path[path.size() - name.size() - 1] == L'\\' &&
           sameName(path.substr(path.size() - name.size()), name);
}

// Whether `file`, just opened under `name`, is another file than the name itself: a symbolic
// link that the open followed. Under Wine a Unix symbolic link shows no reparse-point
// attribute and opens as its target, so only the path that the handle reached gives it away.
// A link among the folders of the path (dat\ itself on another disk, say) is no reason: the
// file is there under its own name.
bool openedThroughLink(HANDLE file, const std::wstring& name, KnownFolder& knownFolder) {
    const std::wstring requested = fullPathOf(name);
    if (requested.empty()) return false;
    const std::wstring folder = folderOf(requested);
    const std::wstring fileName = nameOf(requested);
    // The quick answers for the usual cases, one call: a file reached under its own path (the
    // object's name under Wine), or in the folder known from the file before. The full look-up
    // below costs Wine three times as much.
    const std::wstring objectName = objectNameOf(file);
    if (sameName(objectName, LR"(\??\)" + requested)) return false;
    if (!objectName.empty() && !knownFolder.objectName.empty() &&
        sameName(folder, knownFolder.requested) &&
        sameName(objectName, knownFolder.objectName + fileName)) {
        return false;
    }
    const std::wstring opened = finalPathOf(file);
    if (opened.empty()) return false;  // the system cannot say
    if (!sameName(requested, opened)) {
        if (!sameName(fileName, nameOf(opened))) return true;
        Handle folderHandle(::CreateFileW(
            folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!folderHandle.valid()) return true;
        const std::wstring openedFolder = finalPathOf(folderHandle.get());
        if (openedFolder.empty() || !sameName(openedFolder + L"\\" + fileName, opened)) {
            return true;
        }
    }
    // There under its own name: so are the folder's other files whose object is named alike.
    knownFolder = KnownFolder{};
    if (endsWithName(objectName, fileName)) {
        knownFolder = {folder, objectName.substr(0, objectName.size() - fileName.size())};
    }
    return false;
}

// Only files on a disk are written: a device or a pipe is refused.
void checkOnDisk(HANDLE file, const std::string& path) {
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        throw cannotCreateFile(path, ERROR_INVALID_PARAMETER);
    }
}

// Opens a file for writing, for this program's use alone, without emptying it; only files on
// a disk pass.
Handle openForWriting(const std::wstring& name, const std::string& path, DWORD disposition) {
    Handle file(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) throw cannotCreateFile(path, lastError());
    checkOnDisk(file.get(), path);
    return file;
}

// Puts a new empty file in the place of `name` by moving one over it, so that a link of that
// name is replaced itself: deleting it would delete its target under Wine.
void replaceByEmptyFile(const std::wstring& name, const std::string& path) {
    std::wstring temporary;
    Handle empty = createTemporaryBeside(name, temporary);
    if (!empty.valid()) throw cannotCreateFile(path, lastError());
    empty.close();
    if (!::MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const int error = lastError();
        ::DeleteFileW(temporary.c_str());
        throw cannotCreateFile(path, error);
    }
}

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
        // No sharing: the file is this program's alone while it is written. The held source
        // (opened with writers denied, under whatever name or hard link) and a file another
        // program holds are refused here with a sharing violation, before a byte of them
        // changes: Windows itself keeps heldSource safe.
        (void)heldSource;
        Handle file(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            if (::GetLastError() != ERROR_FILE_NOT_FOUND) throw cannotCreateFile(path, lastError());
            return createNew(name, path);
        }
        checkOnDisk(file.get(), path);
        if (openedThroughLink(file.get(), name, knownFolder_)) {
            // A symbolic link that the open followed (under Wine also a Unix link, which shows
            // no reparse-point attribute). Its target keeps its bytes: the link is replaced by
            // a new file of its own.
            file.close();
            replaceByEmptyFile(name, path);
            return std::make_unique<Win32OutputFile>(path,
                                                     openForWriting(name, path, OPEN_EXISTING), 0);
        }
        // The size and the links alone: GetFileInformationByHandle also asks for the volume's
        // serial number, which Wine answers slowly; once per export file it made an Open of
        // 20,000 texts under Wine take six times its floor.
        FILE_STANDARD_INFO info{};
        if (!::GetFileInformationByHandleEx(file.get(), FileStandardInfo, &info, sizeof info)) {
            throw cannotCreateFile(path, lastError());
        }
        if (info.NumberOfLinks > 1) {
            // Other names share this file (hard links: palette.bin, say, or a container): they
            // keep its content, and this name gets a new file of its own.
            file.close();
            if (!::DeleteFileW(name.c_str())) throw cannotCreateFile(path, lastError());
            return std::make_unique<Win32OutputFile>(path, openForWriting(name, path, CREATE_NEW),
                                                     0);
        }
        // Ours alone now: written over, and cut to length when closed.
        return std::make_unique<Win32OutputFile>(path, std::move(file), info.EndOfFile.QuadPart);
    }

private:
    KnownFolder knownFolder_;  // the program writes its files from one thread

    // A file of a name that nothing opens yet. A link to nothing that Windows shows as one is
    // deleted first. Under Wine an exclusive create follows no link, so what it makes has this
    // name; it fails when the name is there all the same, a Unix link to nothing, which is
    // then replaced by a new file so that its target is never made.
    static std::unique_ptr<OutputFile> createNew(const std::wstring& name,
                                                 const std::string& path) {
        removeSymbolicLink(name, path);
        Handle file(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid()) {
            checkOnDisk(file.get(), path);
            return std::make_unique<Win32OutputFile>(path, std::move(file), 0);
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) throw cannotCreateFile(path, lastError());
        replaceByEmptyFile(name, path);
        return std::make_unique<Win32OutputFile>(path, openForWriting(name, path, OPEN_EXISTING),
                                                 0);
    }

public:
    std::unique_ptr<ReplacingFile> createReplacing(const std::string& path,
                                                   const InputFile* heldSource) override {
        const std::wstring name = toUtf16(path);
        (void)heldSource;  // refused by its share mode, as in create()
        // The target as it is now, checked as create() checks it: opening it for writing
        // refuses a read-only file, a folder, the held source and a file in use elsewhere. It
        // is never written through this handle. A symbolic link is replaced itself by the move.
        Handle target(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                    nullptr));
        if (!target.valid() && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
            throw cannotCreateFile(path, lastError());
        }
        if (target.valid() && ::GetFileType(target.get()) != FILE_TYPE_DISK) {
            throw cannotCreateFile(path, ERROR_INVALID_PARAMETER);
        }
        // A missing folder fails here, with the target's name and the system's reason.
        std::wstring temporary;
        Handle file = createTemporaryBeside(name, temporary);
        if (!file.valid()) throw cannotCreateFile(path, lastError());
        return std::make_unique<Win32ReplacingFile>(path, std::move(temporary), std::move(file),
                                                    std::move(target));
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
