/*
 * Wraps the files that another file system makes so that a callback hears of progress. The mode
 * picks one of two places for a step: after a successful creation, with the file handed on as it
 * is, or after each write, through a wrapper that forwards to the real file.
 */
#include "StepCountingFileSystem.h"

#include <utility>

namespace zarn {

namespace {

// A file of either kind that counts a step for each piece written to it.
template <class File>
class CountingWrites : public File {
public:
    CountingWrites(std::unique_ptr<File> file, const std::function<void()>& onStep)
        : file_(std::move(file)), onStep_(onStep) {}
    const std::string& path() const override { return file_->path(); }
    void write(const void* data, std::size_t count) override {
        file_->write(data, count);
        // Reached only when the write returned: one that throws counts no step.
        onStep_();
    }

protected:
    std::unique_ptr<File> file_;
    // A reference to the file system's own callback, so that file system must outlive the files it
    // hands out.
    const std::function<void()>& onStep_;
};

class CountingReplacing : public CountingWrites<ReplacingFile> {
public:
    using CountingWrites::CountingWrites;
    void commit() override { file_->commit(); }
};

}  // namespace

std::unique_ptr<OutputFile> StepCountingFileSystem::create(const std::string& path,
                                                           const InputFile* heldSource) {
    auto file = inner().create(path, heldSource);
    if (steps_ == Steps::Writes)
        return std::make_unique<CountingWrites<OutputFile>>(std::move(file), onStep_);
    onStep_();
    return file;
}

std::unique_ptr<ReplacingFile> StepCountingFileSystem::createReplacing(
    const std::string& path, const InputFile* heldSource) {
    auto file = inner().createReplacing(path, heldSource);
    if (steps_ == Steps::Writes)
        return std::make_unique<CountingReplacing>(std::move(file), onStep_);
    onStep_();
    return file;
}

}  // namespace zarn
