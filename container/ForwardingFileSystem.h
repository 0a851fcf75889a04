#pragma once

#include <memory>
#include <string>

#include "FileSystem.h"

namespace zarn {

// A file system that hands every call on to another one. Wrappers (a progress count, a spy, a
// file swapped in for one path) derive from it and override only the calls they change, so a
// call added to FileSystem reaches the real one through every wrapper.
class ForwardingFileSystem : public FileSystem {
public:
    explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

    std::unique_ptr<InputFile> openRead(const std::string& path) override {
        return inner_.openRead(path);
    }
    std::unique_ptr<OutputFile> create(const std::string& path,
                                       const InputFile* heldSource) override {
        return inner_.create(path, heldSource);
    }
    std::unique_ptr<ReplacingFile> createReplacing(const std::string& path,
                                                   const InputFile* heldSource) override {
        return inner_.createReplacing(path, heldSource);
    }
    bool isFile(const std::string& path) override { return inner_.isFile(path); }
    std::unique_ptr<FolderHold> holdFolder(const std::string& folder,
                                           const std::string& firstPath) override {
        return inner_.holdFolder(folder, firstPath);
    }

protected:
    FileSystem& inner() { return inner_; }

private:
    FileSystem& inner_;
};

}  // namespace zarn
