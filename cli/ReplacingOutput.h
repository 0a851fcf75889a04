#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "ResError.h"

namespace zarn {

// The identity of the file at path, through symbolic links; none when there is no file.
std::optional<FileIdentity> identityOfPath(const std::string& path);

// The files a command reads, known by identity (device and inode) as they were opened, so that
// no output of the command is ever one of them, under whatever name, link or hard link.
class CommandInputs {
public:
    CommandInputs() = default;
    CommandInputs(std::initializer_list<const InputFile*> files) {
        for (const InputFile* file : files) add(*file);
    }
    void add(const InputFile& file) { files_.push_back({file.path(), file.identity()}); }
    // Throws the create-failure message "Cannot create file "TARGET". It is the input file
    // "PATH"" when an existing target, followed through symbolic links, is one of the inputs.
    void refuseAsOutput(const std::string& target) const;

private:
    struct Input {
        std::string path;
        FileIdentity identity;
    };
    std::vector<Input> files_;
};

// An output file that appears whole or not at all: it is written under a temporary name in the
// target's folder, synced to the disk and renamed over the target only by commit(). Destroyed
// without a commit, it removes the temporary file, so a failed command leaves no partial output
// behind; so does an end by SIGINT, SIGTERM, SIGHUP or SIGXFSZ (the file size limit).
//
// A symbolic link named as the target is replaced itself; what it points to is never written.
class ReplacingOutput {
public:
    // Refuses, before anything is created and with the create-failure message:
    // - a target that is one of the command's inputs (CommandInputs::refuseAsOutput);
    // - a target that is a folder, or anything else that is not a regular file;
    // - an existing file that may not be written (read-only), as the window's Save does.
    // Throws the create-failure message when the temporary file cannot be made.
    ReplacingOutput(std::string target, const CommandInputs& inputs, FileSystem& fs);
    ~ReplacingOutput();
    ReplacingOutput(const ReplacingOutput&) = delete;
    ReplacingOutput& operator=(const ReplacingOutput&) = delete;

    // Throws writeFailure(target) when a write fails.
    OutputFile& file() { return *file_; }
    // Closes the file, syncs it and renames it over the target, then syncs the folder. The
    // target keeps its permissions if it existed; a new one gets the usual ones (0666 less the
    // umask). Throws writeFailure(target) when the data may not have reached the disk.
    void commit();

private:
    std::string target_;
    std::string temporary_;
    std::unique_ptr<OutputFile> file_;  // the temporary file, named as the target
    bool committed_ = false;
};

// "Cannot write file "PATH". REASON", REASON being the system's text for errnoValue without
// trailing full stops ("Stream write error" when the system gave none).
ResError writeFailure(const std::string& path, int errnoValue);

// An output file whose failed writes throw writeFailure(name, errno): the file the user knows
// and the reason, where the library's own "Stream write error" names neither.
class WriteNamingFile final : public OutputFile {
public:
    WriteNamingFile(std::unique_ptr<OutputFile> file, std::string name)
        : file_(std::move(file)), name_(std::move(name)) {}
    const std::string& path() const override { return name_; }
    void write(const void* data, std::size_t count) override;

private:
    std::unique_ptr<OutputFile> file_;
    std::string name_;
};

}  // namespace zarn
