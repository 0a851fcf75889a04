#include "ReplacingOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace zarn {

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

std::string reasonText(int errnoValue) {
    std::string reason = std::strerror(errnoValue);
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
    return reason;
}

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

}  // namespace

ResError writeFailure(const std::string& path, int errnoValue) {
    return ResError("Cannot write file \"" + path + "\". " +
                    (errnoValue != 0 ? reasonText(errnoValue) : std::string(kStreamWriteError)));
}

void WriteNamingFile::write(const void* data, std::size_t count) {
    errno = 0;
    try {
        file_->write(data, count);
    } catch (const ResError&) {
        throw writeFailure(name_, errno);
    }
}

std::optional<FileIdentity> identityOfPath(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

void CommandInputs::refuseAsOutput(const std::string& target) const {
    const std::optional<FileIdentity> existing = identityOfPath(target);
    if (!existing) return;
    for (const Input& input : files_) {
        if (input.identity == *existing) {
            throw ResError("Cannot create file \"" + target + "\". It is the input file \"" +
                           input.path + "\"");
        }
    }
}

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
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string pattern = folder + "." + name + ".restext-XXXXXX";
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
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
    if (!syncPath(folder, true)) throw writeFailure(target_, errno);
}

}  // namespace zarn
