#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zarn {

// Identifies a file independently of the name it was opened under.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A file opened read-only, with writers denied for as long as it is open.
class InputFile {
public:
    virtual ~InputFile() = default;
    virtual const std::string& path() const = 0;
    virtual FileIdentity identity() const = 0;
    // Current length of the file. Throws ResError(kStreamReadError) if it cannot be told.
    virtual std::int64_t size() = 0;
    // Reads up to count bytes from offset (>= 0). Returns fewer only at the end of the file.
    // Throws ResError(kStreamReadError) when the system reports an error.
    virtual std::size_t readAt(std::int64_t offset, void* buffer, std::size_t count) = 0;
};

// A file created (or replaced) for this program's use alone. Closed when destroyed; from then
// on it holds exactly the bytes written to it, however the writing ended.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    virtual const std::string& path() const = 0;
    // Appends all count bytes or throws ResError(kStreamWriteError); what was written stays.
    virtual void write(const void* data, std::size_t count) = 0;
};

// The one place that talks to the operating system about files. Tests substitute it to
// inject faults (a full disk, a short read) or to keep everything in memory.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Throws cannotOpenFile(path, system error) on failure.
    virtual std::unique_ptr<InputFile> openRead(const std::string& path) = 0;
    // Creates the file or replaces an existing one. Throws cannotCreateFile(path, system error)
    // on failure. heldSource, if given, is the container the window holds open: creating over it
    // is refused with the reason for a busy file, before anything of it is changed.
    virtual std::unique_ptr<OutputFile> create(const std::string& path,
                                               const InputFile* heldSource = nullptr) = 0;
    // True when path names an existing file that is not a folder.
    virtual bool isFile(const std::string& path) = 0;
};

// The real file system: POSIX calls with advisory locks for the sharing rules
// (PosixFileSystem.cpp), or the Win32 API with its share modes (Win32FileSystem.cpp).
FileSystem& systemFileSystem();

// The folder of the running executable, ending in the path separator ('/', or '\\' on
// Windows), in UTF-8; empty when the system cannot tell.
std::string runningProgramFolder();

}  // namespace zarn
