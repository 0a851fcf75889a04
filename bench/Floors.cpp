/*
 * Times the bare system calls behind an Open and a Save, as a lower bound to hold the real
 * commands against. openFloor loads the container into memory, walks its offset table and writes
 * the items straight from that buffer; saveFloor writes bytes its caller already holds. A failed
 * call ends the run with a runtime_error instead of a time.
 */
#include "Floors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "ChildRun.h"

namespace zarn::bench {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

std::vector<char> readAll(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("cannot open", path);
    struct stat info {};
    if (::fstat(fd, &info) != 0) fail("cannot stat", path);
    std::vector<char> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    // One read may return fewer bytes than asked for, so each pass continues at done; a file that
    // ends before the size from fstat is an error.
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0) fail("cannot read", path);
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return bytes;
}

// Goes from the highest byte down, so the stored order is little-endian on any host: hex 12 01 00
// 00 gives 0x112, which is 274.
std::int32_t i32At(const std::vector<char>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value =
            (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

double openFloor(const std::string& containerPath, const std::string& exportFolder,
                 bool textContainer, const std::string& palettePath) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<char> bytes = readAll(containerPath);
    const std::vector<char> palette = textContainer ? std::vector<char>() : readAll(palettePath);

    // A well-formed container from the generator: no checks on the offsets.
    const std::int32_t dataStart = i32At(bytes, 2);
    // Four-byte entries fill the space between byte 10 and the data: a dataStart of 18 means (18 -
    // 10) / 4 = 2 items.
    const std::int32_t count = (dataStart - 10) / 4;
    char path[4096];
    // The folder must end in a slash, as none is added; each pass rewrites only the name after it.
    std::snprintf(path, sizeof path, "%s", exportFolder.c_str());
    const std::size_t folderLength = std::strlen(path);
    for (std::int32_t k = 0; k < count; ++k) {
        // Entry k tells where item k ends, counted from dataStart. With dataStart 18 and entries 5
        // and 12, item 1 starts at 23 and has 30 - 23 = 7 bytes.
        const std::int32_t position =
            k == 0 ? dataStart : dataStart + i32At(bytes, 10 + 4 * (k - 1));
        const std::int32_t size = dataStart + i32At(bytes, 10 + 4 * k) - position;
        // The index still advances, so later files keep their item's number.
        if (!textContainer && size <= 1) continue;
        std::snprintf(path + folderLength, sizeof path - folderLength, "%.4d%s", k,
                      textContainer ? ".txt" : ".pcx");
        // Written over the old file, and cut to length only when the old file was longer:
        // emptying it first (O_TRUNC) makes ext4 write every file out at close, which costs
        // tens of times more on a disk like ours, and an ftruncate that changes nothing still
        // costs a journal update.
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) fail("cannot create", path);
        struct stat old {};
        if (::fstat(fd, &old) != 0) fail("cannot stat", path);
        // Gathers item and palette into one call without joining them in a buffer first; for texts
        // the second part has length 0.
        iovec parts[2] = {
            {const_cast<char*>(bytes.data() + position), static_cast<std::size_t>(size)},
            {const_cast<char*>(palette.data()), textContainer ? 0 : palette.size()}};
        const ssize_t expected = size + static_cast<ssize_t>(parts[1].iov_len);
        if (::writev(fd, parts, 2) != expected) fail("cannot write", path);
        if (old.st_size > expected && ::ftruncate(fd, expected) != 0) {
            fail("cannot truncate", path);
        }
        ::close(fd);
    }
    return secondsSince(start);
}

double saveFloor(const std::string& savedBytes, const std::string& outputPath) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fail("cannot create", outputPath);
    struct stat old {};
    if (::fstat(fd, &old) != 0) fail("cannot stat", outputPath);
    if (::write(fd, savedBytes.data(), savedBytes.size()) !=
        static_cast<ssize_t>(savedBytes.size())) {
        fail("cannot write", outputPath);
    }
    // Writing 100 bytes over an old 120 would leave 20 stale ones at the end; over an old 80 the
    // write itself extends the file.
    if (old.st_size > static_cast<off_t>(savedBytes.size()) &&
        ::ftruncate(fd, static_cast<off_t>(savedBytes.size())) != 0) {
        fail("cannot truncate", outputPath);
    }
    ::close(fd);
    return secondsSince(start);
}

}  // namespace zarn::bench
