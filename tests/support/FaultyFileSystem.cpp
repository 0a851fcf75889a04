/*
 * Wraps another file system and the files it opens so that a test can make a chosen call fail. The
 * fault settings and call counters live in one FaultyFileSystem; the wrapper files it hands out
 * keep a reference to it, so it must outlive them. Each counted operation asks shouldFail before
 * it reaches the wrapped object, and both kinds of output share faultyWrite.
 */
#include "FaultyFileSystem.h"

#include <cerrno>

#include "ResError.h"

namespace zarn::test {

namespace {

class FaultyInput final : public InputFile {
public:
    FaultyInput(std::unique_ptr<InputFile> real, FaultyFileSystem& fs)
        : real_(std::move(real)), fs_(fs) {}
    const std::string& path() const override { return real_->path(); }
    FileIdentity identity() const override { return real_->identity(); }
    std::int64_t size() override {
        // A negative reported size means no override. Only the size changes: readAt still serves
        // the real bytes.
        return fs_.reportedSize() >= 0 ? fs_.reportedSize() : real_->size();
    }
    std::size_t readAt(std::int64_t offset, void* buffer, std::size_t count) override {
        // Runs before the real read, so that read already meets whatever the hook did to the file.
        fs_.runHook(FaultyFileSystem::Op::Read, real_->path());
        if (fs_.shouldFail(FaultyFileSystem::Op::Read)) {
            if (fs_.ioError()) throw ResError(kStreamReadError);
            return real_->readAt(offset, buffer, count / 2);  // a short read
        }
        return real_->readAt(offset, buffer, count);
    }

private:
    std::unique_ptr<InputFile> real_;
    FaultyFileSystem& fs_;
};

// Writes `count` bytes to `real`, or as many as the injected fault or the disk space let land,
// then throws ResError(kStreamWriteError) if not all did.
void faultyWrite(OutputFile& real, FaultyFileSystem& fs, const void* data, std::size_t count) {
    std::size_t fits = count;
    // For a count of 9, a plain fault lands 4 bytes and an ioError fault none.
    if (fs.shouldFail(FaultyFileSystem::Op::Write)) fits = fs.ioError() ? 0 : count / 2;
    std::int64_t& space = fs.diskSpace();
    // Negative space means no limit. With 10 bytes left, a write of 8 lands whole and leaves 2;
    // the next write of 8 lands 2, leaves 0 and throws.
    if (space >= 0) {
        fits = std::min(fits, static_cast<std::size_t>(space));
        space -= static_cast<std::int64_t>(fits);
    }
    if (fits > 0) real.write(data, fits);
    if (fits < count) throw ResError(kStreamWriteError);
}

class FaultyOutput final : public OutputFile {
public:
    FaultyOutput(std::unique_ptr<OutputFile> real, FaultyFileSystem& fs)
        : real_(std::move(real)), fs_(fs) {}
    const std::string& path() const override { return real_->path(); }
    void write(const void* data, std::size_t count) override {
        faultyWrite(*real_, fs_, data, count);
    }

private:
    std::unique_ptr<OutputFile> real_;
    FaultyFileSystem& fs_;
};

class FaultyReplacing final : public ReplacingFile {
public:
    FaultyReplacing(std::unique_ptr<ReplacingFile> real, FaultyFileSystem& fs)
        : real_(std::move(real)), fs_(fs) {}
    const std::string& path() const override { return real_->path(); }
    void write(const void* data, std::size_t count) override {
        faultyWrite(*real_, fs_, data, count);
    }
    void commit() override {
        if (fs_.shouldFail(FaultyFileSystem::Op::Commit)) throw ResError(kStreamWriteError);
        real_->commit();
    }

private:
    std::unique_ptr<ReplacingFile> real_;
    FaultyFileSystem& fs_;
};

}  // namespace

void FaultyFileSystem::failNth(Op op, int n, int errnoValue, bool ioError) {
    failOp_ = op;
    failAt_ = n;
    failErrno_ = errnoValue;
    ioError_ = ioError;
}

// Counts the call even when no fault is set, and failNth does not reset the counts: after two
// reads, a fault set for read 3 hits the next one. Testing for equality lets later calls through
// again.
bool FaultyFileSystem::shouldFail(Op op) {
    const int call = ++calls_[static_cast<int>(op)];
    return op == failOp_ && call == failAt_;
}

std::unique_ptr<InputFile> FaultyFileSystem::openRead(const std::string& path) {
    runHook(Op::Open, path);
    if (shouldFail(Op::Open)) throw cannotOpenFile(path, failErrno_);
    return std::make_unique<FaultyInput>(inner().openRead(path), *this);
}

std::unique_ptr<OutputFile> FaultyFileSystem::create(const std::string& path,
                                                     const InputFile* heldSource) {
    // Thrown before the inner create, so an existing target is not touched.
    if (shouldFail(Op::Create)) throw cannotCreateFile(path, failErrno_);
    return std::make_unique<FaultyOutput>(inner().create(path, heldSource), *this);
}

std::unique_ptr<ReplacingFile> FaultyFileSystem::createReplacing(const std::string& path,
                                                                 const InputFile* heldSource) {
    if (shouldFail(Op::Create)) throw cannotCreateFile(path, failErrno_);
    return std::make_unique<FaultyReplacing>(inner().createReplacing(path, heldSource), *this);
}

}  // namespace zarn::test
