// The Open command's memory stays within a small multiple of the container's size plus a
// constant, whatever its header and offset table claim. This test program replaces the global
// allocation functions to follow the bytes in use and their peak.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <new>

#include "Fixtures.h"
#include "ResError.h"

namespace {

std::size_t inUse = 0;
std::size_t peak = 0;

// Each block carries its size in front, kept at the alignment that operator new promises.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    inUse += size;
    if (inUse > peak) peak = inUse;
    return static_cast<char*>(block) + kHeader;
}

void release(void* pointer) noexcept {
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - kHeader;
    inUse -= *static_cast<std::size_t*>(block);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }

namespace zarn::test {
namespace {

// Runs the Open command on the bytes and returns the most memory it held at any moment beyond
// what was in use when it started (the table and trace it fills included).
std::size_t peakOfOpen(const ProgramFolder& program, const std::string& name,
                       const std::string& bytes) {
    const std::string path = program.put(name, bytes);
    ItemTable table;
    std::string trace;
    SourceHandle source;
    const std::size_t before = inUse;
    peak = inUse;
    try {
        openContainer(path, program.folders(), table, trace, source);
    } catch (const ResError&) {
    }
    return peak - before;
}

// A small multiple of the file's size plus a constant: the copy of the file, a row per 4 bytes
// of offset table and a trace line for it, the export's block buffer and the file names.
std::size_t bound(std::size_t fileSize) { return 64 * fileSize + 256 * 1024; }

TEST(MemoryBound, OpenStaysWithinAMultipleOfTheFileSize) {
    ProgramFolder program;
    // 20,000 entries that all fit: the most rows and trace lines a file of its size gives. Item
    // 0 runs past the end, so the command ends at its export with everything listed.
    const auto fullTable = [](std::int32_t entry) {
        std::vector<std::int32_t> entries(20001, entry);
        entries[0] = 0;
        entries[1] = 1 << 30;
        return containerBytes(1, 10 + 4 * 20000, entries, "");
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"14 bytes, data start 2^31 - 1", containerBytes(1, INT32_MAX, {0, 4}, "")},
        {"14 bytes, data start 2^31 - 3", containerBytes(1, INT32_MAX - 2, {0, 4}, "")},
        {"14 bytes, data start -2^31", containerBytes(1, INT32_MIN, {0, 4}, "")},
        {"entry -2^31", containerBytes(1, 14, {0, INT32_MIN}, "abcd")},
        {"entry 2^31 - 1", containerBytes(1, 14, {0, INT32_MAX}, "abcd")},
        {"entries past the end",
         containerBytes(1, 22, {0, 1 << 30, INT32_MAX - 1, INT32_MAX}, "ab")},
        {"sizes wrapping negative", containerBytes(1, 18, {0, INT32_MAX, INT32_MIN}, "abcd")},
        {"a full offset table", fullTable(0)},
        {"a full offset table with the longest trace lines", fullTable(INT32_MIN)},
    };
    for (const char* name : {"gametext.res", "gamepic.res"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << name << ": " << c.what);
            const std::size_t used = peakOfOpen(program, name, c.bytes);
            EXPECT_LE(used, bound(c.bytes.size())) << used << " bytes for " << c.bytes.size();
        }
    }
}

}  // namespace
}  // namespace zarn::test
