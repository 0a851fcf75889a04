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

// An output that takes the place of its target only when it is complete. It is written under a
// temporary name beside the target (in the same folder, so the final step is a rename); until
// commit() the target keeps what it held. Destroyed without a commit (a failed write, any
// error), the temporary file is removed and the target is left as it was: the old file or the
// whole new one is there, never a part (a crash before the commit can leave the temporary file).
// path() names the target.
class ReplacingFile : public OutputFile {
public:
    // Makes what was written durable (synced to the disk), then puts it under the target's name
    // in one step and closes it. Throws ResError(kStreamWriteError) when the bytes may not have
    // reached the disk, or the create-failure message (cannotCreateFile) when the name cannot be
    // taken over; either way the target is as it was. Nothing may be written after it.
    virtual void commit() = 0;
};

// A folder held by a command that creates many files in it one after another (the exports of
// an Open). While the hold lives, no other running copy of the program can hold the same folder,
// so two copies never write the same export files at the same time. Released when destroyed.
class FolderHold {
public:
    virtual ~FolderHold() = default;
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
    // An existing file is written over only when this is its one name: a symbolic link of that
    // name, or a file with other hard links, is replaced by a new file, so what the link points
    // to and the file's other names keep their content.
    virtual std::unique_ptr<OutputFile> create(const std::string& path,
                                               const InputFile* heldSource = nullptr) = 0;
    // Starts an output that replaces the file at path when committed (see ReplacingFile). Makes
    // the checks of create() before anything is written, with the same errors: the folder
    // missing, a folder or other non-file of that name, a file that may not be written
    // (read-only), the held source, a file in use elsewhere. The target's other names (hard
    // links) and what a symbolic link of that name points to are never written.
    virtual std::unique_ptr<ReplacingFile> createReplacing(
        const std::string& path, const InputFile* heldSource = nullptr) = 0;
    // True when path names an existing file that is not a folder.
    virtual bool isFile(const std::string& path) = 0;
    // Holds `folder` (ending in a path separator) before the first of the files a command
    // creates in it, `firstPath`. While held, files created directly in it need no lock of their
    // own to keep other running copies of the program out. Throws cannotCreateFile(firstPath,
    // busy) when another copy holds the folder. Returns null when there is nothing to hold: a
    // folder that cannot be opened (creating its files says why), or a file system whose creates
    // keep other programs out by themselves (Windows' share modes), as this default does.
    virtual std::unique_ptr<FolderHold> holdFolder(const std::string& /*folder*/,
                                                   const std::string& /*firstPath*/) {
        return nullptr;
    }
};

// The real file system: POSIX calls with advisory locks for the sharing rules
// (PosixFileSystem.cpp), or the Win32 API with its share modes (Win32FileSystem.cpp).
FileSystem& systemFileSystem();

// The folder of the running executable, ending in the path separator ('/', or '\\' on
// Windows), in UTF-8; empty when the system cannot tell.
std::string runningProgramFolder();

}  // namespace zarn
