#include "ReplacingOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "ResError.h"

namespace zarn {

bool identityOfPath(const std::string& path, FileIdentity& identity) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return true;
}

ReplacingOutput::ReplacingOutput(std::string target, const std::vector<const InputFile*>& inputs,
                                 FileSystem& fs)
    : target_(std::move(target)) {
    FileIdentity existing;
    if (identityOfPath(target_, existing)) {
        for (const InputFile* input : inputs) {
            if (input->identity() == existing) {
                throw ResError("Cannot create file \"" + target_ + "\". It is the input file \"" +
                               input->path() + "\"");
            }
        }
    }

    // Beside the target, so that the final rename stays on one file system.
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string pattern = folder + "." + name + ".restext-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw cannotCreateFile(target_, errno);
    ::close(fd);
    temporary_ = pattern;
    try {
        file_ = fs.create(temporary_);
    } catch (...) {
        ::unlink(temporary_.c_str());
        throw;
    }
}

ReplacingOutput::~ReplacingOutput() {
    file_.reset();
    if (!committed_) ::unlink(temporary_.c_str());
}

void ReplacingOutput::commit() {
    file_.reset();
    struct stat info {};
    mode_t mode = 0;
    if (::stat(target_.c_str(), &info) == 0) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(temporary_.c_str(), mode);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw cannotCreateFile(target_, errno);
    committed_ = true;
}

}  // namespace zarn
