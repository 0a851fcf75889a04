/*
 * Keeps a whole file system in memory: a set of folder paths and a map from path to a shared File
 * holding bytes, an inode number and its open state. Handles share the File with the map, so one
 * that is replaced there lives on until its last handle closes. The handles record readers and
 * writing on the File, and openRead and checkCreatable consult these to refuse busy files. They
 * also update a count of open files inside the MemoryFileSystem, which must therefore outlive
 * them.
 */
#include "MemoryFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ResError.h"
#include "SystemErrors.h"

namespace zarn::test {

namespace {

// Files all report this one device, so the inode alone tells them apart.
constexpr std::uint64_t kDevice = 1;

std::string withoutTrailingSlash(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

// "/a/b" gives "/a"; both "/a" and "a" give an empty string, which ends the loop in addFolder.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

class MemoryInput final : public InputFile {
public:
    MemoryInput(std::string path, std::shared_ptr<MemoryFileSystem::File> file, int& openFiles)
        : path_(std::move(path)), file_(std::move(file)), openFiles_(openFiles) {
        // Copying is deleted because each handle must raise and lower these counts exactly once.
        ++file_->readers;
        ++openFiles_;
    }
    ~MemoryInput() override {
        --file_->readers;
        --openFiles_;
    }
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;

    const std::string& path() const override { return path_; }
    FileIdentity identity() const override { return {kDevice, file_->inode}; }
    std::int64_t size() override { return static_cast<std::int64_t>(file_->bytes.size()); }
    std::size_t readAt(std::int64_t offset, void* buffer, std::size_t count) override {
        const auto size = static_cast<std::int64_t>(file_->bytes.size());
        // Past this check size - offset is positive, so the cast below cannot wrap. With 10 bytes
        // stored, a read of 5 at offset 8 returns 2.
        if (offset < 0 || offset >= size) return 0;
        const std::size_t got = std::min(count, static_cast<std::size_t>(size - offset));
        std::memcpy(buffer, file_->bytes.data() + offset, got);
        return got;
    }

private:
    std::string path_;
    std::shared_ptr<MemoryFileSystem::File> file_;
    int& openFiles_;
};

// Appends straight to the File in the map, so contents() shows the bytes written so far, while
// openRead refuses the path until this handle is destroyed.
class MemoryOutput final : public OutputFile {
public:
    MemoryOutput(std::string path, std::shared_ptr<MemoryFileSystem::File> file, int& openFiles)
        : path_(std::move(path)), file_(std::move(file)), openFiles_(openFiles) {
        file_->writing = true;
        ++openFiles_;
    }
    ~MemoryOutput() override {
        file_->writing = false;
        --openFiles_;
    }
    MemoryOutput(const MemoryOutput&) = delete;
    MemoryOutput& operator=(const MemoryOutput&) = delete;

    const std::string& path() const override { return path_; }
    void write(const void* data, std::size_t count) override {
        file_->bytes.append(static_cast<const char*>(data), count);
    }

private:
    std::string path_;
    std::shared_ptr<MemoryFileSystem::File> file_;
    int& openFiles_;
};

// Collects its bytes in a File that is not in the map until commit. Destroying it without a commit
// drops those bytes and leaves the target as it was.
class MemoryReplacing final : public ReplacingFile {
public:
    MemoryReplacing(std::string path, MemoryFileSystem& fs)
        : path_(std::move(path)), fs_(fs), file_(std::make_shared<MemoryFileSystem::File>()) {
        // The new content gets its own inode, so after a commit the path has a different identity
        // from the file it replaced.
        file_->inode = fs_.nextInode_++;
        file_->writing = true;
        ++fs_.openFiles_;
    }
    ~MemoryReplacing() override {
        file_->writing = false;
        --fs_.openFiles_;
    }
    MemoryReplacing(const MemoryReplacing&) = delete;
    MemoryReplacing& operator=(const MemoryReplacing&) = delete;

    const std::string& path() const override { return path_; }
    void write(const void* data, std::size_t count) override {
        // After the commit the File is the visible one, so a late write would change the published
        // content.
        if (committed_) throw ResError(kStreamWriteError);
        file_->bytes.append(static_cast<const char*>(data), count);
    }
    void commit() override {
        if (committed_) return;
        // Handles still open on the old file keep it, as after a rename.
        file_->writing = false;
        fs_.files_[path_] = file_;
        committed_ = true;
    }

private:
    std::string path_;
    MemoryFileSystem& fs_;
    std::shared_ptr<MemoryFileSystem::File> file_;
    bool committed_ = false;
};

void MemoryFileSystem::addFolder(const std::string& path) {
    // Its parents too, like `mkdir -p`.
    std::string folder = withoutTrailingSlash(path);
    // "/zarn/dat/" adds "/zarn/dat", then "/zarn", and stops at the empty path, which is never
    // stored.
    while (!folder.empty()) {
        folders_.insert(folder);
        folder = folderOf(folder);
    }
}

void MemoryFileSystem::put(const std::string& path, std::string bytes) {
    addFolder(folderOf(path));
    // A fresh File with a new inode replaces any old one without a busy check; handles already
    // open keep reading the old bytes.
    auto file = std::make_shared<File>();
    file->bytes = std::move(bytes);
    file->inode = nextInode_++;
    files_[path] = std::move(file);
}

std::optional<std::string> MemoryFileSystem::contents(const std::string& path) const {
    const auto found = files_.find(path);
    // A missing file gives nullopt, an empty one an empty string.
    if (found == files_.end()) return std::nullopt;
    return found->second->bytes;
}

std::set<std::string> MemoryFileSystem::filePaths() const {
    std::set<std::string> paths;
    for (const auto& [path, file] : files_) paths.insert(path);
    return paths;
}

std::unique_ptr<InputFile> MemoryFileSystem::openRead(const std::string& path) {
    if (folders_.count(withoutTrailingSlash(path)) != 0) throw cannotOpenFile(path, kIsAFolder);
    const auto found = files_.find(path);
    if (found == files_.end()) throw cannotOpenFile(path, kNoSuchFile);
    // Only a writer blocks opening; several readers may hold the same file at once.
    if (found->second->writing) throw cannotOpenFile(path, kBusy);
    return std::make_unique<MemoryInput>(path, found->second, openFiles_);
}

// Both kinds of creation pass through here before anything changes, so a refusal leaves the target
// intact. It is not repeated at commit, so a reader may open the old file in between.
void MemoryFileSystem::checkCreatable(const std::string& path,
                                      const InputFile* heldSource) const {
    if (folders_.count(withoutTrailingSlash(path)) != 0) throw cannotCreateFile(path, kIsAFolder);
    if (folders_.count(folderOf(path)) == 0) throw cannotCreateFile(path, kNoSuchFolder);
    const auto found = files_.find(path);
    if (found == files_.end()) return;
    const File& file = *found->second;
    // Compares identities rather than pointers, so a source wrapped in another InputFile that
    // forwards identity() is still recognised.
    const bool isHeld =
        heldSource != nullptr && heldSource->identity() == FileIdentity{kDevice, file.inode};
    if (isHeld || file.readers > 0 || file.writing) throw cannotCreateFile(path, kBusy);
}

std::unique_ptr<OutputFile> MemoryFileSystem::create(const std::string& path,
                                                     const InputFile* heldSource) {
    checkCreatable(path, heldSource);
    // Inserts an empty pointer for a new path, filled in just below. An existing File is reused
    // and keeps its inode, unlike with createReplacing; checkCreatable has already ruled out open
    // readers, so clearing it takes no bytes from under them.
    auto& file = files_[path];
    if (!file) {
        file = std::make_shared<File>();
        file->inode = nextInode_++;
    }
    file->bytes.clear();
    return std::make_unique<MemoryOutput>(path, file, openFiles_);
}

std::unique_ptr<ReplacingFile> MemoryFileSystem::createReplacing(const std::string& path,
                                                                 const InputFile* heldSource) {
    checkCreatable(path, heldSource);
    return std::make_unique<MemoryReplacing>(path, *this);
}

bool MemoryFileSystem::isFile(const std::string& path) { return files_.count(path) != 0; }

}  // namespace zarn::test
