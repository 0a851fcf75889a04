// The real file system. Sharing rules ("writers denied", "for this program's use alone") are
// kept with advisory flock() locks: a held source has a shared lock, a created file an
// exclusive one, so two running copies of the program respect each other. The many files an
// Open exports share one lock instead: the export folder's, held for the whole export (a lock
// per file cost a tenth of the Open's time, and kept two copies apart only file by file).

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "FileSystem.h"
#include "ResError.h"

namespace zarn {

namespace {

// Owns a descriptor; closes it on every path.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes the descriptor now. Returns what close() said (true when it closed cleanly).
    bool close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

FileIdentity identityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// A lock that another holder keeps reads as a busy file.
int lockErrno(int err) { return err == EWOULDBLOCK ? EBUSY : err; }

class PosixInputFile final : public InputFile {
public:
    PosixInputFile(std::string path, Descriptor fd, FileIdentity identity)
        : path_(std::move(path)), fd_(std::move(fd)), identity_(identity) {}

    const std::string& path() const override { return path_; }
    FileIdentity identity() const override { return identity_; }

    std::int64_t size() override {
        struct stat info {};
        if (::fstat(fd_.get(), &info) != 0) throw ResError(kStreamReadError);
        return static_cast<std::int64_t>(info.st_size);
    }

    std::size_t readAt(std::int64_t offset, void* buffer, std::size_t count) override {
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got = ::pread(fd_.get(), out + done, count - done,
                                        static_cast<off_t>(offset) + static_cast<off_t>(done));
            if (got < 0) {
                if (errno == EINTR) continue;
                throw ResError(kStreamReadError);
            }
            if (got == 0) break;  // end of file
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

private:
    std::string path_;
    Descriptor fd_;
    FileIdentity identity_;
};

// Writes all count bytes at the file position or throws ResError(kStreamWriteError); what was
// written before the failure stays. Adds the bytes written to `written`.
void writeAll(int fd, const void* data, std::size_t count, std::int64_t& written) {
    const auto* in = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t put = ::write(fd, in, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw ResError(kStreamWriteError);
        in += put;
        count -= static_cast<std::size_t>(put);
        written += put;
    }
}

// Writes over what an existing file held and cuts off the rest when closed, so the file ends
// up holding exactly what was written, on every path. Emptying it up front instead would make
// ext4 (auto_da_alloc) write every replaced file out at close: tens of times slower for the
// many small export files of an Open.
class PosixOutputFile final : public OutputFile {
public:
    PosixOutputFile(std::string path, Descriptor fd, std::int64_t oldSize)
        : path_(std::move(path)), fd_(std::move(fd)), oldSize_(oldSize) {}
    PosixOutputFile(const PosixOutputFile&) = delete;
    PosixOutputFile& operator=(const PosixOutputFile&) = delete;
    ~PosixOutputFile() override {
        if (written_ < oldSize_) (void)::ftruncate(fd_.get(), static_cast<off_t>(written_));
    }

    const std::string& path() const override { return path_; }

    void write(const void* data, std::size_t count) override {
        writeAll(fd_.get(), data, count, written_);
    }

private:
    std::string path_;
    Descriptor fd_;
    std::int64_t oldSize_;
    std::int64_t written_ = 0;
};

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Creates a new file of a name no other file has, beside `target` and hidden ("." first):
// ".NAME.XXXXXX.part" with six random letters or digits. The usual permissions (0666 less the
// umask). Returns -1 with errno set when it cannot be made.
int createTemporaryBeside(const std::string& target, std::string& temporary) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937_64 generator{std::random_device{}()};
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "." + name + ".";
        for (int i = 0; i < 6; ++i) temporary += kLetters[generator() % (sizeof kLetters - 1)];
        temporary += ".part";
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The new content of a target, written to a temporary file beside it and renamed over it by
// commit(). The target itself, if it exists, stays open with its exclusive lock until then, so
// another running copy of the program cannot take it meanwhile.
class PosixReplacingFile final : public ReplacingFile {
public:
    PosixReplacingFile(std::string path, std::string temporary, Descriptor fd, Descriptor target)
        : path_(std::move(path)),
          temporary_(std::move(temporary)),
          fd_(std::move(fd)),
          target_(std::move(target)) {}
    PosixReplacingFile(const PosixReplacingFile&) = delete;
    PosixReplacingFile& operator=(const PosixReplacingFile&) = delete;
    ~PosixReplacingFile() override {
        if (!committed_) ::unlink(temporary_.c_str());
    }

    const std::string& path() const override { return path_; }

    void write(const void* data, std::size_t count) override {
        if (committed_) throw ResError(kStreamWriteError);
        writeAll(fd_.get(), data, count, written_);
    }

    void commit() override {
        if (committed_) return;
        // On the disk before the rename: after a power loss the name holds the old file or the
        // whole new one, never a new name over missing data.
        if (::fsync(fd_.get()) != 0 || !fd_.close()) throw ResError(kStreamWriteError);
        if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
            throw cannotCreateFile(path_, errno);
        }
        committed_ = true;
        target_.close();
        // The rename itself lasts once the folder is synced. Where that fails the rename may
        // be undone by a power loss, which leaves the old file whole: nothing to report.
        const Descriptor folder(
            ::open(folderOf(path_).c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY));
        if (folder.valid()) (void)::fsync(folder.get());
    }

private:
    std::string path_;
    std::string temporary_;
    Descriptor fd_;
    Descriptor target_;
    std::int64_t written_ = 0;
    bool committed_ = false;
};

// Opens path for writing, creating it if need be, never through a symbolic link: a link of that
// name is replaced by a new file, as any file of the name is, and what it points to is never
// touched. A link that reappears before the new file is made fails with EEXIST.
int openForCreating(const std::string& path) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd >= 0 || errno != ELOOP) return fd;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        errno = ELOOP;  // too many links in the folders on the way
        return -1;
    }
    if (::unlink(path.c_str()) != 0) return -1;
    return ::open(path.c_str(), flags | O_EXCL, 0666);
}

// The folders this process holds, each ending in '/'. One at a time in practice: the export
// folder of the Open that runs.
std::vector<std::string> heldFolders;

// Whether path names a file directly inside a folder this process holds.
bool inHeldFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string_view folder(path.data(), slash + 1);
    return std::find(heldFolders.begin(), heldFolders.end(), folder) != heldFolders.end();
}

class PosixFolderHold final : public FolderHold {
public:
    PosixFolderHold(Descriptor fd, std::string folder)
        : fd_(std::move(fd)), folder_(std::move(folder)) {
        heldFolders.push_back(folder_);
    }
    PosixFolderHold(const PosixFolderHold&) = delete;
    PosixFolderHold& operator=(const PosixFolderHold&) = delete;
    ~PosixFolderHold() override {
        // The lock goes with the descriptor, after the files made under it are closed.
        heldFolders.erase(std::find(heldFolders.begin(), heldFolders.end(), folder_));
    }

private:
    Descriptor fd_;
    std::string folder_;
};

class PosixFileSystem final : public FileSystem {
public:
    std::unique_ptr<InputFile> openRead(const std::string& path) override {
        // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
        // Reads from the regular files that pass are not affected by it.
        Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!fd.valid()) throw cannotOpenFile(path, errno);
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0) throw cannotOpenFile(path, errno);
        // Only regular files: a folder cannot be read, and a device or pipe may never end.
        if (S_ISDIR(info.st_mode)) throw cannotOpenFile(path, EISDIR);
        if (!S_ISREG(info.st_mode)) throw cannotOpenFile(path, EINVAL);
        if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) throw cannotOpenFile(path, lockErrno(errno));
        return std::make_unique<PosixInputFile>(path, std::move(fd), identityOf(info));
    }

    std::unique_ptr<OutputFile> create(const std::string& path,
                                       const InputFile* heldSource) override {
        // No O_TRUNC: the file is written only after it is known not to be the held source
        // and not to be in use elsewhere. O_NONBLOCK keeps a FIFO from blocking the open; it
        // means nothing for the regular files that pass the check below.
        Descriptor fd(openForCreating(path));
        if (!fd.valid()) throw cannotCreateFile(path, errno);
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0) throw cannotCreateFile(path, errno);
        if (!S_ISREG(info.st_mode)) throw cannotCreateFile(path, EINVAL);
        if (heldSource != nullptr && heldSource->identity() == identityOf(info)) {
            throw cannotCreateFile(path, EBUSY);
        }
        // In a held folder the folder's lock keeps the other copies out.
        const bool folderHeld = inHeldFolder(path);
        if (!folderHeld && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            throw cannotCreateFile(path, lockErrno(errno));
        }
        if (info.st_nlink > 1) {
            // Other names share this file (hard links: palette.bin, say, or a container): they
            // keep its content, and this name gets a new file of its own.
            if (::unlink(path.c_str()) != 0) throw cannotCreateFile(path, errno);
            Descriptor fresh(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (!fresh.valid()) throw cannotCreateFile(path, errno);
            if (!folderHeld && ::flock(fresh.get(), LOCK_EX | LOCK_NB) != 0) {
                throw cannotCreateFile(path, lockErrno(errno));
            }
            return std::make_unique<PosixOutputFile>(path, std::move(fresh), 0);
        }
        return std::make_unique<PosixOutputFile>(path, std::move(fd),
                                                 static_cast<std::int64_t>(info.st_size));
    }

    std::unique_ptr<ReplacingFile> createReplacing(const std::string& path,
                                                   const InputFile* heldSource) override {
        // The target as it is now, checked as create() checks it: opening it for writing
        // refuses a read-only file or a folder; it is never written through this descriptor.
        // A symbolic link of that name is replaced itself by the rename.
        Descriptor target(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
        bool keepMode = false;
        struct stat info {};
        if (target.valid()) {
            if (::fstat(target.get(), &info) != 0) throw cannotCreateFile(path, errno);
            if (!S_ISREG(info.st_mode)) throw cannotCreateFile(path, EINVAL);
            if (heldSource != nullptr && heldSource->identity() == identityOf(info)) {
                throw cannotCreateFile(path, EBUSY);
            }
            if (::flock(target.get(), LOCK_EX | LOCK_NB) != 0) {
                throw cannotCreateFile(path, lockErrno(errno));
            }
            keepMode = true;
        } else if (errno == ELOOP) {
            struct stat link {};
            if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
                throw cannotCreateFile(path, ELOOP);  // too many links in the folders on the way
            }
        } else if (errno != ENOENT) {
            throw cannotCreateFile(path, errno);
        }
        // A missing folder fails here, with the target's name and the system's reason.
        std::string temporary;
        Descriptor fd(createTemporaryBeside(path, temporary));
        if (!fd.valid()) throw cannotCreateFile(path, errno);
        // Replacing keeps the permissions the file had.
        if (keepMode) (void)::fchmod(fd.get(), info.st_mode & 07777);
        return std::make_unique<PosixReplacingFile>(path, std::move(temporary), std::move(fd),
                                                    std::move(target));
    }

    bool isFile(const std::string& path) override {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
    }

    std::unique_ptr<FolderHold> holdFolder(const std::string& folder,
                                           const std::string& firstPath) override {
        Descriptor fd(::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY));
        if (!fd.valid()) return nullptr;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            throw cannotCreateFile(firstPath, lockErrno(errno));
        }
        std::string name = folder;
        if (name.empty() || name.back() != '/') name += '/';
        return std::make_unique<PosixFolderHold>(std::move(fd), std::move(name));
    }
};

}  // namespace

FileSystem& systemFileSystem() {
    static PosixFileSystem fileSystem;
    return fileSystem;
}

std::string runningProgramFolder() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return executable.parent_path().string() + '/';
}

}  // namespace zarn
