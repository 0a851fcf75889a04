#pragma once

// What the fuzz targets share: the Open command run in memory, and the promises that every
// Open keeps whatever the container's bytes. A broken promise aborts, which libFuzzer reports
// as a finding with the input that caused it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Commands.h"
#include "Fixtures.h"
#include "MemoryFileSystem.h"

#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "broken promise: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

namespace zarn::fuzz {

// One program in memory: its folders, the window's table, trace and held source.
struct MemoryProgram {
    test::MemoryFileSystem fs;
    ProgramFolders folders = test::memoryProgram(fs);
    ItemTable table;
    std::string trace;
    SourceHandle source;  // declared after fs: closed before the files go
};

// Puts `bytes` under `path`, runs the Open command and checks what it promises: it ends with
// "Stream read error" or completes; it allocates no row beyond what the bytes can hold; the
// container is unchanged and only it stays open; a completed Open exported every item's exact
// bytes and filled the texts from them. Returns the error message, "" when it completed.
std::string openChecked(MemoryProgram& program, const std::string& path, std::string_view bytes);

}  // namespace zarn::fuzz
