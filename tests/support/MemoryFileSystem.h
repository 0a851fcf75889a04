#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "FileSystem.h"

namespace zarn::test {

// Files and folders kept in memory under their full paths ('/' separated), for fast tests and
// for fuzzing. Keeps the real file layer's rules and messages: a file is created only inside an
// existing folder; a file open anywhere cannot be created over (busy), and a file being written
// cannot be opened for reading. The file system must outlive the files opened from it.
class MemoryFileSystem final : public FileSystem {
public:
    void addFolder(const std::string& path);
    // Puts a file under path (replacing any earlier one: handles still open keep the old one).
    void put(const std::string& path, std::string bytes);
    // The bytes of the file under path, if there is one.
    std::optional<std::string> contents(const std::string& path) const;
    // Files currently open through this file system, for reading or writing.
    int openFiles() const { return openFiles_; }
    // Every file's path, in order.
    std::set<std::string> filePaths() const;

    std::unique_ptr<InputFile> openRead(const std::string& path) override;
    std::unique_ptr<OutputFile> create(const std::string& path,
                                       const InputFile* heldSource = nullptr) override;
    // The new bytes are kept apart and take the target's place at the commit; until then the
    // target stays as it was, and without a commit nothing of them remains.
    std::unique_ptr<ReplacingFile> createReplacing(const std::string& path,
                                                   const InputFile* heldSource = nullptr) override;
    bool isFile(const std::string& path) override;

    struct File {
        std::string bytes;
        std::uint64_t inode = 0;
        int readers = 0;
        bool writing = false;
    };

private:
    friend class MemoryReplacing;
    // Refuses what create() and createReplacing() refuse, with the same errors.
    void checkCreatable(const std::string& path, const InputFile* heldSource) const;

    std::map<std::string, std::shared_ptr<File>> files_;
    std::set<std::string> folders_{""};  // "" is the root
    std::uint64_t nextInode_ = 1;
    int openFiles_ = 0;
};

}  // namespace zarn::test
