#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ForwardingFileSystem.h"

namespace zarn {

// A file system that tells of each step of a command's file work, so that a window can show how
// far a long Open or Save has come: each file created (an Open's exports) or each piece written
// to a file (a Save's output) is one step.
class StepCountingFileSystem : public ForwardingFileSystem {
public:
    enum class Steps { CreatedFiles, Writes };

    StepCountingFileSystem(FileSystem& files, Steps steps, std::function<void()> onStep)
        : ForwardingFileSystem(files), steps_(steps), onStep_(std::move(onStep)) {}

    std::unique_ptr<OutputFile> create(const std::string& path,
                                       const InputFile* heldSource) override;
    std::unique_ptr<ReplacingFile> createReplacing(const std::string& path,
                                                   const InputFile* heldSource) override;

private:
    Steps steps_;
    std::function<void()> onStep_;
};

}  // namespace zarn
