#include "ReplacingOutput.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <mutex>
#include <random>

#include "Win32Text.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#endif

namespace zarn {

namespace {

// The system's code for the failure just seen: errno, or GetLastError() on Windows.
int lastSystemError() {
#ifdef _WIN32
    return static_cast<int>(::GetLastError());
#else
    return errno;
#endif
}

// Where the target's folder ends in it (after its last separator), 0 for none.
std::size_t folderLength(const std::string& target) {
    const std::size_t separator = target.find_last_of(kPathSeparators);
    return separator == std::string::npos ? 0 : separator + 1;
}

// The identity of the file at path, followed through symbolic links; false when there is none.
bool identityOfExisting(const std::string& path, FileIdentity& identity);

std::string temporaryNameFor(const std::string& target, const std::string& suffix) {
    const std::size_t folder = folderLength(target);
    return target.substr(0, folder) + "." + target.substr(folder) + ".restext-" + suffix;
}

}  // namespace

ResError writeFailure(const std::string& path, int systemError) {
    return ResError("Cannot write file \"" + path + "\". " +
                    (systemError != 0 ? systemReasonText(systemError)
                                      : std::string(kStreamWriteError)));
}

std::optional<FileIdentity> identityOfPath(const std::string& path) {
    FileIdentity identity;
    if (!identityOfExisting(path, identity)) return std::nullopt;
    return identity;
}

void CommandInputs::refuseAsOutput(const std::string& target) const {
    FileIdentity existing;
    if (!identityOfExisting(target, existing)) return;
    for (const Input& input : files_) {
        if (input.identity == existing) {
            throw ResError("Cannot create file \"" + target + "\". It is the input file \"" +
                           input.path + "\"");
        }
    }
}

void WriteNamingFile::write(const void* data, std::size_t count) {
#ifdef _WIN32
    ::SetLastError(0);
#else
    errno = 0;
#endif
    try {
        file_->write(data, count);
    } catch (const ResError&) {
        throw writeFailure(name_, lastSystemError());
    }
}

#ifdef _WIN32

namespace {

// What the console handler may touch: the temporary file of the one output being written,
// guarded so that it never sees the name while the file is renamed.
std::mutex temporaryLock;
std::wstring temporaryPath;

// Ctrl+C, Ctrl+Break, a closed console window, a logoff or shutdown: the temporary file goes
// (it is open with FILE_SHARE_DELETE, so it is removed once the process has ended), and
// Windows' own handler then ends the process as it would have without this one.
BOOL WINAPI removeTemporaryOnEnd(DWORD) {
    const std::lock_guard<std::mutex> held(temporaryLock);
    if (!temporaryPath.empty()) ::DeleteFileW(temporaryPath.c_str());
    return FALSE;
}

void installHandlerOnce() {
    static const bool installed = ::SetConsoleCtrlHandler(removeTemporaryOnEnd, TRUE) != 0;
    (void)installed;
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// The temporary file: for this program's use alone, except that the console handler may
// remove it.
class TemporaryFile final : public OutputFile {
public:
    TemporaryFile(std::string path, HANDLE handle) : path_(std::move(path)), handle_(handle) {}
    const std::string& path() const override { return path_; }
    void write(const void* data, std::size_t count) override {
        const auto* in = static_cast<const char*>(data);
        while (count > 0) {
            const DWORD piece = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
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

// Any kind of file, without reading or writing it and whoever holds it; through a symbolic
// link to what it names, so that a link to an input is refused too.
HANDLE openForAttributes(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool identityOfExisting(const std::string& path, FileIdentity& identity) {
    const Handle existing(openForAttributes(toUtf16(path)));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!existing.valid() || !::GetFileInformationByHandle(existing.get(), &info)) return false;
    // The identity the file layer gives its input files: volume serial number and file index.
    identity = {info.dwVolumeSerialNumber,
                (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    return true;
}

}  // namespace

ReplacingOutput::ReplacingOutput(std::string target, const CommandInputs& inputs, FileSystem&)
    : target_(std::move(target)) {
    inputs.refuseAsOutput(target_);
    const std::wstring wideTarget = toUtf16(target_);
    {
        const Handle existing(openForAttributes(wideTarget));
        BY_HANDLE_FILE_INFORMATION info{};
        if (existing.valid() && ::GetFileInformationByHandle(existing.get(), &info)) {
            if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                throw cannotCreateFile(target_, ERROR_ACCESS_DENIED);
            }
        } else if (existing.valid()) {
            throw cannotCreateFile(target_, ERROR_INVALID_PARAMETER);  // a device, not a file
        }
    }
    // An existing file is replaced only where it could be written: a read-only file stays, and
    // so does one that another program holds without sharing writes.
    if (const DWORD attributes = ::GetFileAttributesW(wideTarget.c_str());
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        const Handle writable(::CreateFileW(wideTarget.c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
        if (!writable.valid()) throw cannotCreateFile(target_, lastSystemError());
    }

    // Beside the target, so that the final rename stays on one volume.
    installHandlerOnce();
    std::random_device random;
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0;; ++attempt) {
        std::string suffix;
        for (int i = 0; i < 6; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
        const std::string name = temporaryNameFor(target_, suffix);
        const std::wstring wideName = toUtf16(name);
        const std::lock_guard<std::mutex> held(temporaryLock);
        const HANDLE handle =
            ::CreateFileW(wideName.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const int error = lastSystemError();
            if (error == ERROR_FILE_EXISTS && attempt < 100) continue;
            throw cannotCreateFile(target_, error);
        }
        temporary_ = name;
        temporaryPath = wideName;
        // Named as the target in messages: the temporary name means nothing to the user.
        file_ = std::make_unique<WriteNamingFile>(std::make_unique<TemporaryFile>(name, handle),
                                                  target_);
        break;
    }
}

ReplacingOutput::~ReplacingOutput() {
    file_.reset();
    if (!committed_) {
        const std::lock_guard<std::mutex> held(temporaryLock);
        ::DeleteFileW(toUtf16(temporary_).c_str());
        temporaryPath.clear();
    }
}

void ReplacingOutput::commit() {
    file_.reset();
    // Flushed before the rename: after a power loss the target holds the old file or the
    // whole new one, never a new name over missing data.
    const std::wstring wideTemporary = toUtf16(temporary_);
    {
        const Handle written(::CreateFileW(wideTemporary.c_str(), GENERIC_WRITE,
                                           FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                           nullptr));
        if (!written.valid() || !::FlushFileBuffers(written.get())) {
            throw writeFailure(target_, lastSystemError());
        }
    }
    const std::lock_guard<std::mutex> held(temporaryLock);
    // Replaces a symbolic link of that name itself, never what it points to.
    if (!::MoveFileExW(wideTemporary.c_str(), toUtf16(target_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw cannotCreateFile(target_, lastSystemError());
    }
    committed_ = true;
    temporaryPath.clear();
}

#else

namespace {

// What a signal handler may touch: the temporary file of the one output being written.
std::array<char, 8192> temporaryPath{};
volatile std::sig_atomic_t haveTemporary = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

// Removes the temporary file, then ends the process by the same signal as it would have
// ended without the handler. Only async-signal-safe calls.
extern "C" void removeTemporaryAndEnd(int signalNumber) {
    if (haveTemporary != 0) ::unlink(temporaryPath.data());
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signalNumber, &defaultAction, nullptr);
    ::raise(signalNumber);  // delivered when the handler returns
}

void installHandlersOnce() {
    static const bool installed = [] {
        for (const int signalNumber : kEndingSignals) {
            struct sigaction previous {};
            ::sigaction(signalNumber, nullptr, &previous);
            if (previous.sa_handler == SIG_IGN) continue;  // nohup and the like stay in force
            struct sigaction action {};
            action.sa_handler = removeTemporaryAndEnd;
            sigemptyset(&action.sa_mask);
            for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
            ::sigaction(signalNumber, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

// Holds the ending signals back while the temporary file and its recorded name disagree.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signalNumber : kEndingSignals) sigaddset(&held, signalNumber);
        ::sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

// Writes what the kernel holds of the file at path (or the folder) to the disk.
bool syncPath(const std::string& path, bool folder) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0 || (folder && errno == EINVAL);  // no folder sync there
    const int syncErrno = errno;
    ::close(fd);
    errno = syncErrno;
    return synced;
}

bool identityOfExisting(const std::string& path, FileIdentity& identity) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return true;
}

}  // namespace

ReplacingOutput::ReplacingOutput(std::string target, const CommandInputs& inputs, FileSystem& fs)
    : target_(std::move(target)) {
    inputs.refuseAsOutput(target_);
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) throw cannotCreateFile(target_, EISDIR);
        if (!S_ISREG(info.st_mode)) throw cannotCreateFile(target_, EINVAL);
    }
    // An existing file is replaced only where it could be written, as everywhere else in the
    // program: a read-only file stays (for root too, the system decides as it does for them).
    // A symbolic link is replaced itself, so what it points to need not be writable.
    if (::lstat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) throw cannotCreateFile(target_, errno);
        ::close(fd);
    }

    // Beside the target, so that the final rename stays on one file system.
    std::string pattern = temporaryNameFor(target_, "XXXXXX");
    if (pattern.size() >= temporaryPath.size()) throw cannotCreateFile(target_, ENAMETOOLONG);
    installHandlersOnce();
    {
        const SignalsHeld held;
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw cannotCreateFile(target_, errno);
        ::close(fd);
        std::memcpy(temporaryPath.data(), pattern.c_str(), pattern.size() + 1);
        haveTemporary = 1;
    }
    temporary_ = pattern;
    try {
        file_ = fs.create(temporary_);
    } catch (const ResError&) {
        const int createErrno = errno;
        const SignalsHeld held;
        ::unlink(temporary_.c_str());
        haveTemporary = 0;
        throw cannotCreateFile(target_, createErrno);
    }
    // Named as the target in messages: the temporary name means nothing to the user.
    file_ = std::make_unique<WriteNamingFile>(std::move(file_), target_);
}

ReplacingOutput::~ReplacingOutput() {
    file_.reset();
    if (!committed_) {
        const SignalsHeld held;
        ::unlink(temporary_.c_str());
        haveTemporary = 0;
    }
}

void ReplacingOutput::commit() {
    file_.reset();
    // Synced before the rename: after a power loss the target holds the old file or the whole
    // new one, never a new name over missing data.
    if (!syncPath(temporary_, false)) throw writeFailure(target_, errno);
    struct stat info {};
    mode_t mode = 0;
    if (::stat(target_.c_str(), &info) == 0) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(temporary_.c_str(), mode);
    {
        const SignalsHeld held;
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            throw cannotCreateFile(target_, errno);
        }
        committed_ = true;
        haveTemporary = 0;
    }
    // The rename itself lasts once the folder is synced.
    const std::size_t folder = folderLength(target_);
    if (!syncPath(folder == 0 ? "." : target_.substr(0, folder), true)) {
        throw writeFailure(target_, errno);
    }
}

#endif

}  // namespace zarn
