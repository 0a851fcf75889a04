#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FileSystem.h"

namespace zarn {

// An output file that appears whole or not at all: it is written under a temporary name in the
// target's folder and renamed over the target only by commit(). Destroyed without a commit, it
// removes the temporary file, so a failed command leaves no partial output behind.
class ReplacingOutput {
public:
    // Refuses a target that is one of the input files (the same file under any name: same
    // path, hard link or symbolic link) before anything is created, with the create-failure
    // message naming that input. Throws the create-failure message when the temporary file
    // cannot be made.
    ReplacingOutput(std::string target, const std::vector<const InputFile*>& inputs,
                    FileSystem& fs);
    ~ReplacingOutput();
    ReplacingOutput(const ReplacingOutput&) = delete;
    ReplacingOutput& operator=(const ReplacingOutput&) = delete;

    OutputFile& file() { return *file_; }
    // Closes the file and renames it over the target. The target keeps its permissions if it
    // existed; a new one gets the usual ones (0666 less the umask).
    void commit();

private:
    std::string target_;
    std::string temporary_;
    std::unique_ptr<OutputFile> file_;
    bool committed_ = false;
};

// The identity of the file at path (following symbolic links), if it exists.
bool identityOfPath(const std::string& path, FileIdentity& identity);

}  // namespace zarn
