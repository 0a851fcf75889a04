#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "FileSystem.h"
#include "ForwardingFileSystem.h"

namespace zarn::test {

// A file system (the real one unless another is given) with faults injected on request: a full
// disk after some bytes, short reads, failing opens and creates, or a file too large for memory.
// Counts every call so that a test can make each one fail in turn.
class FaultyFileSystem final : public ForwardingFileSystem {
public:
    enum class Op { Open, Create, Read, Write, Commit };

    explicit FaultyFileSystem(FileSystem& real = systemFileSystem()) : ForwardingFileSystem(real) {}

    // The n-th call (1-based) of `op` fails: opens and creates with `errnoValue`; reads as a
    // short read (half the bytes), or with ioError as an I/O error; writes as a full disk (half
    // the bytes land), or with ioError as an I/O error (nothing lands); commits of a replacing
    // output as a failed sync (the target stays as it was). createReplacing counts as a Create.
    void failNth(Op op, int n, int errnoValue = 0, bool ioError = false);
    // True once the fault asked for by failNth has been injected.
    bool fired() const { return calls(failOp_) >= failAt_ && failAt_ > 0; }
    // Every write fails once this many bytes in total have been written (what fits lands).
    void limitDiskSpace(std::int64_t bytes) { diskSpace_ = bytes; }
    // Files opened for reading report this size (to test a container too large for memory).
    void reportSize(std::int64_t bytes) { reportedSize_ = bytes; }

    // Runs before every open (given the path) and every read (given the file's path): a test
    // changes files there as another program would while the command runs.
    void beforeEach(std::function<void(Op, const std::string& path)> hook) {
        hook_ = std::move(hook);
    }
    void runHook(Op op, const std::string& path) {
        if (hook_) hook_(op, path);
    }

    int calls(Op op) const { return calls_[static_cast<int>(op)]; }

    std::unique_ptr<InputFile> openRead(const std::string& path) override;
    std::unique_ptr<OutputFile> create(const std::string& path,
                                       const InputFile* heldSource) override;
    std::unique_ptr<ReplacingFile> createReplacing(const std::string& path,
                                                   const InputFile* heldSource) override;

    // Used by the wrapped files.
    bool shouldFail(Op op);
    int failErrno() const { return failErrno_; }
    bool ioError() const { return ioError_; }
    std::int64_t& diskSpace() { return diskSpace_; }
    std::int64_t reportedSize() const { return reportedSize_; }

private:
    int calls_[5] = {0, 0, 0, 0, 0};
    Op failOp_ = Op::Open;
    int failAt_ = 0;
    int failErrno_ = 0;
    bool ioError_ = false;
    std::int64_t diskSpace_ = -1;
    std::int64_t reportedSize_ = -1;
    std::function<void(Op, const std::string&)> hook_;
};

}  // namespace zarn::test
