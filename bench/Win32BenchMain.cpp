// resbench-win: one measured run of the Windows edition's Open, for scripts/bench-windows, which
// runs it under Wine, once per run, and prints the medians. Each run is a process of its own, so
// that every one starts from the same state and its peak memory is its own.
//
//   resbench-win generate OUT.res N          a text container of N texts (seed 1), as resbench-gen
//   resbench-win floor CONTAINER FOLDER      the floor (Win32Floor.h)
//   resbench-win library CONTAINER FOLDER    openContainer with the Win32 file system
//
// FOLDER is the program folder (made with dat\ and palette.bin when missing). A run prints its
// figures as lines "name=value": seconds, cpu_seconds (this process's processor time; Wine's
// server does part of every file call in a process of its own, which this leaves out),
// peak_kb (the peak working set) and, for the library, rows. A failure prints "error=" and the
// reason, and ends with status 1.
#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "Commands.h"
#include "ContainerGenerator.h"
#include "Win32Floor.h"

namespace zarn::bench {
namespace {

double cpuSeconds() {
    FILETIME created{}, ended{}, kernel{}, user{};
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
    const auto ticks = [](FILETIME time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;  // 100 ns ticks
}

double peakKb() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<double>(counters.PeakWorkingSetSize) / 1024.0;
}

// The program folder with its export folder and palette, as a fresh release has them.
ProgramFolders prepare(const std::string& folder) {
    const ProgramFolders folders = ProgramFolders::at(folder);
    ::CreateDirectoryA(folders.program.c_str(), nullptr);
    ::CreateDirectoryA(folders.exportFolder.c_str(), nullptr);
    if (::GetFileAttributesA(folders.paletteFile.c_str()) == INVALID_FILE_ATTRIBUTES) {
        writeWholeFile(folders.paletteFile, makePalette());
    }
    return folders;
}

void print(const char* name, double value) { std::printf("%s=%.6f\n", name, value); }

int usage() {
    std::fprintf(stderr,
                 "usage: resbench-win generate OUT.res N | floor CONTAINER FOLDER | "
                 "library CONTAINER FOLDER\n");
    return 2;
}

int run(int argc, char** argv) {
    if (argc != 4) return usage();
    const std::string what = argv[1];
    if (what == "generate") {
        writeWholeFile(argv[2], makeTextContainer(std::strtoull(argv[3], nullptr, 10), 1));
        return 0;
    }
    const std::string container = argv[2];
    const ProgramFolders folders = prepare(argv[3]);
    const double cpu = cpuSeconds();
    if (what == "floor") {
        print("seconds",
              openFloorWin32(container, folders.exportFolder, true, folders.paletteFile));
    } else if (what == "library") {
        ItemTable table;
        std::string trace;
        SourceHandle source;
        const auto start = std::chrono::steady_clock::now();
        openContainer(container, folders, table, trace, source);
        print("seconds",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        print("rows", static_cast<double>(table.rows.size()));
    } else {
        return usage();
    }
    print("cpu_seconds", cpuSeconds() - cpu);
    print("peak_kb", peakKb());
    return 0;
}

}  // namespace
}  // namespace zarn::bench

int main(int argc, char** argv) {
    try {
        return zarn::bench::run(argc, argv);
    } catch (const std::exception& error) {
        std::printf("error=%s\n", error.what());
        return 1;
    }
}
