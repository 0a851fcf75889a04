#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "Commands.h"
#include "MemoryFileSystem.h"

namespace zarn::test {

// Container bytes: type code, data start, then the given entries (entry 0 first), then `items`.
std::string containerBytes(std::uint16_t typeCode, std::int32_t dataStart,
                           const std::vector<std::int32_t>& entries, const std::string& items);

// A well-formed text container (data start 10 + 4N) holding the texts, each zero-terminated.
std::string textContainer(const std::vector<std::string>& texts, std::uint16_t typeCode = 513);

// A well-formed image container (data start 10 + 4N) holding the items back to back, then
// `trailing` bytes after the last item.
std::string imageContainer(const std::vector<std::string>& items, const std::string& trailing = "");

// The palette file's bytes: a PCX palette tail (marker byte, then 256 RGB triples).
std::string pcxPalette();

// A program folder "/zarn/" in memory, with its "dat" export folder and palette.bin.
ProgramFolders memoryProgram(MemoryFileSystem& fs);

// A program folder in a fresh temporary folder, with an empty "dat" export folder and a
// palette.bin; removed with everything in it at the end of the test.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path exportPath(const std::string& name) const { return root_ / "dat" / name; }
    ProgramFolders folders() const { return ProgramFolders::at(root_.string()); }
    const std::string& palette() const { return palette_; }

    // Writes a file below the root and returns its full path (with the platform separators).
    std::string put(const std::string& relativePath, const std::string& bytes) const;

private:
    std::filesystem::path root_;
    std::string palette_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// Number of file descriptors (on Windows: handles) this process has open.
int openDescriptorCount();

// Shorthand for a row's number cells, for comparisons in tests.
struct RowNumbers {
    std::int32_t index, offset, position, size;
    bool operator==(const RowNumbers&) const = default;
};
std::vector<RowNumbers> numbersOf(const ItemTable& table);
std::vector<std::string> textsOf(const ItemTable& table);

}  // namespace zarn::test
