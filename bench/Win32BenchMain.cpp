// resbench-win: one measured run of the Windows edition's Open, for scripts/bench-windows, which
// runs it under Wine, once per run, and prints the medians. Each run is a process of its own, so
// that every one starts from the same state and its peak memory is its own.
//
//   resbench-win generate OUT.res N          a text container of N texts (seed 1), as resbench-gen
//   resbench-win floor CONTAINER FOLDER      the floor (Win32Floor.h), each export file
//                                            checked for a link as no safe export can skip
//   resbench-win bare-floor CONTAINER FOLDER the floor without that check
//   resbench-win library CONTAINER FOLDER    openContainer with the Win32 file system
//   resbench-win window CONTAINER FOLDER     the window's Open (TForm1::openFile) and its
//                                            painting; then moving to the last row, painted
//                                            (scroll_ms), and the slowest of four keystrokes
//                                            typed into its text, each stored and painted
//                                            (type_ms, and each as key1_ms to key4_ms); then
//                                            Down, Page Down, and Ctrl+End and Ctrl+Home in
//                                            turn, from the first row, 20 presses each (the
//                                            slowest: down_ms, page_down_ms, ctrl_end_ms; the
//                                            processor time a press: NAME_cpu_ms). Built with
//                                            the window (win/).
//   resbench-win button CONTAINER FOLDER     the same, the Open run as the "Open RES" button
//                                            runs it after its dialog (openWithProgress: the
//                                            wait cursor, the progress window pumping messages)
//   resbench-win keys CONTAINER FOLDER       the same with the export files written nowhere: the
//                                            window at a million rows in seconds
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
#include <functional>
#include <memory>
#include <string>

#include "Commands.h"
#include "ContainerGenerator.h"
#include "ForwardingFileSystem.h"
#include "Win32Floor.h"
#ifdef ZARN_BENCH_WINDOW
#include "UResText.h"
#include "Win32Text.h"
#endif

namespace zarn::bench {
namespace {

void print(const char* name, double value) { std::printf("%s=%.6f\n", name, value); }

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double cpuSeconds() {
    FILETIME created{}, ended{}, kernel{}, user{};
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
    const auto ticks = [](FILETIME time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;  // 100 ns ticks
}

#ifdef ZARN_BENCH_WINDOW
// The export files of a `keys` run are written nowhere: the run measures the window at a
// table of that size, not the disk.
class DiscardingOutput : public OutputFile {
public:
    explicit DiscardingOutput(std::string path) : path_(std::move(path)) {}
    const std::string& path() const override { return path_; }
    void write(const void*, std::size_t) override {}

private:
    std::string path_;
};

class DiscardingExports : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    std::unique_ptr<OutputFile> create(const std::string& path, const InputFile*) override {
        return std::make_unique<DiscardingOutput>(path);
    }
};

double msSince(std::chrono::steady_clock::time_point start) { return secondsSince(start) * 1000; }

// A key pressed in the table's text editor, with Ctrl held or not, until the window is painted.
double pressKey(HWND window, HWND editor, WPARAM key, bool control) {
    BYTE keys[256]{};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = control ? 0x80 : 0;
    ::SetKeyboardState(keys);
    const auto start = std::chrono::steady_clock::now();
    ::SendMessageW(editor, WM_KEYDOWN, key, 0);
    ::UpdateWindow(window);
    const double ms = msSince(start);
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    return ms;
}

// A row key pressed kPresses times (with Ctrl: End and Home in turn, each a jump across the
// table): prints the slowest press as NAME_ms and the processor time per press as NAME_cpu_ms,
// which a busy machine inflates less than the elapsed time.
void pressRowKey(const char* name, HWND window, HWND editor, WPARAM key, bool control) {
    constexpr int kPresses = 20;
    double slowest = 0;
    const double cpu = cpuSeconds();
    for (int press = 0; press < kPresses; ++press) {
        const WPARAM pressed = control && press % 2 == 1 ? VK_HOME : key;
        slowest = std::max(slowest, pressKey(window, editor, pressed, control));
    }
    print((std::string(name) + "_ms").c_str(), slowest);
    print((std::string(name) + "_cpu_ms").c_str(), (cpuSeconds() - cpu) * 1000 / kPresses);
}

// The window shown (without taking the focus from the user's), the container opened in it and
// painted; then the last row reached and typed into, and the row keys pressed, each timed.
void windowRun(const ProgramFolders& folders, const std::function<void(win::TForm1&)>& open) {
    win::registerWindowClasses();
    win::TForm1 form(folders);
    ::ShowWindow(form.handle(), SW_SHOWNOACTIVATE);
    ::UpdateWindow(form.handle());

    const double cpu = cpuSeconds();
    auto start = std::chrono::steady_clock::now();
    open(form);
    ::UpdateWindow(form.handle());
    print("seconds", secondsSince(start));
    print("cpu_seconds", cpuSeconds() - cpu);  // the Open's, not the keys'
    print("rows", static_cast<double>(form.table().rows.size()));

    win::ItemGrid& grid = *form.SG1;
    start = std::chrono::steady_clock::now();
    grid.goToRow(static_cast<int>(form.table().rows.size()) - 1);
    ::UpdateWindow(form.handle());
    print("scroll_ms", msSince(start));

    double slowest = 0;
    int typed = 0;
    for (const wchar_t key : {L'a', L'b', L'c', L'd'}) {
        start = std::chrono::steady_clock::now();
        ::SendMessageW(grid.editor(), WM_CHAR, key, 0);
        ::UpdateWindow(form.handle());
        const double ms = msSince(start);
        print(("key" + std::to_string(++typed) + "_ms").c_str(), ms);
        slowest = std::max(slowest, ms);
    }
    print("type_ms", slowest);

    // From the first row: Down, Page Down, then Ctrl+End and Ctrl+Home.
    grid.goToRow(0);
    ::UpdateWindow(form.handle());
    pressRowKey("down", form.handle(), grid.editor(), VK_DOWN, false);
    pressRowKey("page_down", form.handle(), grid.editor(), VK_NEXT, false);
    pressRowKey("ctrl_end", form.handle(), grid.editor(), VK_END, true);
}
#endif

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
                 "usage: resbench-win generate OUT.res N | floor|bare-floor CONTAINER FOLDER | "
                 "library|window|button|keys CONTAINER FOLDER\n");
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
    bool window = false;
    if (what == "floor" || what == "bare-floor") {
        print("seconds", openFloorWin32(container, folders.exportFolder, true,
                                        folders.paletteFile, what == "floor"));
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
        window = true;
        windowRun(folders, [&](win::TForm1& form) { form.openFile(container); });
    } else if (what == "button") {
        window = true;
        windowRun(folders, [&](win::TForm1& form) { form.openWithProgress(toUtf16(container)); });
    } else if (what == "keys") {
        window = true;
        DiscardingExports files(systemFileSystem());
        windowRun(folders, [&](win::TForm1& form) { form.openFile(container, files); });
#endif
    } else {
        return usage();
    }
    if (!window) print("cpu_seconds", cpuSeconds() - cpu);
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
