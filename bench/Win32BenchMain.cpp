// resbench-win: one measured run of the Windows edition's Open, for scripts/bench-windows, which
// runs it under Wine, once per run, and prints the medians. Each run is a process of its own, so
// that every one starts from the same state and its peak memory is its own.
//
//   resbench-win generate OUT.res N          a text container of N texts (seed 1), as resbench-gen
//   resbench-win floor CONTAINER FOLDER      the floor (Win32Floor.h)
//   resbench-win library CONTAINER FOLDER    openContainer with the Win32 file system
//   resbench-win window CONTAINER FOLDER     the window's Open (TForm1::openFile) and its
//                                            painting; then moving to the last row, painted
//                                            (scroll_ms), and the slowest of four keystrokes
//                                            typed into its text, each stored and painted
//                                            (type_ms). Built with the window (win/).
//
// FOLDER is the program folder (made with dat\ and palette.bin when missing). A run prints its
// figures as lines "name=value": seconds, cpu_seconds (this process's processor time; Wine's
// server does part of every file call in a process of its own, which this leaves out),
// peak_kb (the peak working set) and, for the library, rows. A failure prints "error=" and the
// reason, and ends with status 1.
#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "Commands.h"
#include "ContainerGenerator.h"
#include "Win32Floor.h"
#ifdef ZARN_BENCH_WINDOW
#include "UResText.h"
#endif

namespace zarn::bench {
namespace {

void print(const char* name, double value) { std::printf("%s=%.6f\n", name, value); }

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

#ifdef ZARN_BENCH_WINDOW
// The window shown (without taking the focus from the user's), the container opened in it and
// painted; then the last row reached and typed into.
void windowRun(const std::string& container, const ProgramFolders& folders) {
    win::registerWindowClasses();
    win::TForm1 form(folders);
    ::ShowWindow(form.handle(), SW_SHOWNOACTIVATE);
    ::UpdateWindow(form.handle());

    auto start = std::chrono::steady_clock::now();
    form.openFile(container);
    ::UpdateWindow(form.handle());
    print("seconds", secondsSince(start));
    print("rows", static_cast<double>(form.table().rows.size()));

    win::ItemGrid& grid = *form.SG1;
    start = std::chrono::steady_clock::now();
    grid.goToRow(static_cast<int>(form.table().rows.size()) - 1);
    ::UpdateWindow(form.handle());
    print("scroll_ms", secondsSince(start) * 1000);

    double slowest = 0;
    for (const wchar_t key : {L'a', L'b', L'c', L'd'}) {
        start = std::chrono::steady_clock::now();
        ::SendMessageW(grid.editor(), WM_CHAR, key, 0);
        ::UpdateWindow(form.handle());
        slowest = std::max(slowest, secondsSince(start) * 1000);
    }
    print("type_ms", slowest);
}
#endif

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

int usage() {
    std::fprintf(stderr,
                 "usage: resbench-win generate OUT.res N | floor CONTAINER FOLDER | "
                 "library|window CONTAINER FOLDER\n");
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
        print("seconds", secondsSince(start));
        print("rows", static_cast<double>(table.rows.size()));
#ifdef ZARN_BENCH_WINDOW
    } else if (what == "window") {
        windowRun(container, folders);
#endif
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
