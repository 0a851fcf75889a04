/*
 * Gives command-line tests a scratch folder, whole-file reads and writes, a folder listing and a
 * way to run a shell command. runCommand builds on the rest: it sends standard error to a file in
 * its own TempDir, drains standard output through a pipe, waits for the exit, then loads the file
 * with readFile. The folder is removed when the function returns.
 */
#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace zarn::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = std::filesystem::temp_directory_path() /
                    ("restext-" + std::to_string(random()) + std::to_string(random()));
            std::error_code error;
            // create_directory returns false for a name already taken as well as on error, so an
            // existing folder is never adopted and later deleted.
            if (std::filesystem::create_directory(path_, error)) return;
        }
        std::abort();
    }
    ~TempDir() {
        // The error_code overload reports a failed removal without throwing from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that can't be opened yields an empty string, just like an empty file.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The names of the entries in `folder`.
inline std::set<std::string> filesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

struct CommandResult {
    int status = -1;     // the exit status
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Runs a shell command line and collects both output streams.
inline CommandResult runCommand(const std::string& commandLine) {
    TempDir scratch;
    const std::string errorsFile = scratch / "stderr";
    CommandResult result;
#ifdef _WIN32
    FILE* pipe = _popen((commandLine + " 2>" + errorsFile + " <NUL").c_str(), "rb");
#else
    // The pipe carries only standard output, hence the file for errors; null input gives a command
    // that reads standard input end-of-file instead of a wait.
    FILE* pipe = popen((commandLine + " 2>" + errorsFile + " </dev/null").c_str(), "r");
#endif
    if (pipe == nullptr) return result;
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) {
        result.output.append(buffer, count);
    }
#ifdef _WIN32
    result.status = _pclose(pipe);
#else
    const int status = pclose(pipe);
    // pclose returns an encoded wait status: exit code 3 becomes 3, while a shell killed by a
    // signal gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    result.errors = readFile(errorsFile);
    return result;
}

}  // namespace zarn::test
