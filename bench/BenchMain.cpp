// resbench: the Open and Save commands of the library (and of the window, when its benchmark
// program is given) on generated containers, side by side with their floors: the same file
// work done with plain POSIX calls. Prints a Markdown table of medians; never fails on time.
//
//   resbench --work DIR [--sizes 1000,100000,1000000] [--reps 3] [--large-reps 3]
//            [--image-sizes 1000] [--window PROGRAM] [--window-sizes 100000,1000000]
//            [--timeout SECONDS]
//
// DIR holds the containers bench<N>text.res (and bench<N>pic.res for --image-sizes), made by
// resbench-gen. A program folder per container is made inside DIR; its export files are
// replaced by every run (the first, untimed, Open creates them), so each run does the same
// work. Sizes of 1,000,000 items and more are repeated --large-reps times.
#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "ContainerGenerator.h"
#include "Floors.h"
#include "LibraryRuns.h"

namespace zarn::bench {
namespace {

// Save runs within each repetition: with 3 repetitions, a text container gets 15 timed Saves and
// as many floor runs.
constexpr int kSaveRunsPerRun = 5;

// Defaults for whatever the command line leaves out; only work has no usable one and must be
// given. The timeout applies to each child run, not to the whole benchmark.
struct Options {
    std::string work;
    std::vector<long> sizes{1000, 100000, 1000000};
    std::vector<long> imageSizes{1000};
    std::vector<long> windowSizes{100000, 1000000};
    std::string window;
    int reps = 3;
    int largeReps = 3;
    int timeout = 900;
};

// Empty parts are dropped, so "1000,,5000" gives two sizes, and an empty text gives an empty list,
// which leaves that kind of measurement out.
std::vector<long> parseSizes(const std::string& text) {
    std::vector<long> sizes;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        if (!part.empty()) sizes.push_back(std::stol(part));
    }
    return sizes;
}

// Reads the arguments as pairs of name and value, a later pair overriding an earlier one of the
// same name. An unknown name gives nullopt, which main answers with the usage text.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--work") {
            options.work = value;
        } else if (name == "--sizes") {
            options.sizes = parseSizes(value);
        } else if (name == "--image-sizes") {
            options.imageSizes = parseSizes(value);
        } else if (name == "--window-sizes") {
            options.windowSizes = parseSizes(value);
        } else if (name == "--window") {
            options.window = value;
        } else if (name == "--reps") {
            // At least one repetition, or the medians would have nothing to work on.
            options.reps = std::max(1, std::stoi(value));
        } else if (name == "--large-reps") {
            options.largeReps = std::max(1, std::stoi(value));
        } else if (name == "--timeout") {
            options.timeout = std::max(1, std::stoi(value));
        } else {
            return std::nullopt;
        }
    }
    // argc counts the program name too, so complete pairs make it odd: "--work DIR" gives 3. An
    // even count means a name without its value, which the loop above passes over.
    if (options.work.empty() || argc % 2 == 0) return std::nullopt;
    return options;
}

// Medians of the runs that succeeded, per figure.
struct Series {
    std::vector<double> seconds;
    std::vector<double> peakKb;
    std::vector<Figures> all;
    std::string error;

    // A failed run adds no figures and leaves the earlier ones in place; only the last error is
    // kept, and printRow shows it only when no run gave a time. A figure missing from a successful
    // run is skipped, so the lists can differ in length.
    void add(const RunOutcome& outcome) {
        if (!outcome.ok) {
            error = outcome.error;
            return;
        }
        all.push_back(outcome.figures);
        if (outcome.figures.count("seconds")) seconds.push_back(outcome.figures.at("seconds"));
        if (outcome.figures.count("peak_kb")) peakKb.push_back(outcome.figures.at("peak_kb"));
    }
};

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the mean of the
// two middle values: 4, 1, 9, 2 sorts to 1, 2, 4, 9 and gives 3. No values give 0, which callers
// must tell apart from a measured 0 by checking for emptiness.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs without the named figure are left out rather than counted as 0, which would pull the median
// down.
double medianOf(const std::vector<Figures>& runs, const std::string& name) {
    std::vector<double> values;
    for (const Figures& figures : runs) {
        if (figures.count(name)) values.push_back(figures.at(name));
    }
    return median(values);
}

// Puts a comma wherever the digits still to come are a multiple of three: 1000000 has 6 left after
// the first digit and 3 after the fourth, which gives 1,000,000.
std::string withThousands(long value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// The pattern must hold exactly one conversion for a double. Results of 64 characters or more are
// cut short.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Takes the first processor's entry; the 2 skips the colon and the space after it. Systems whose
// cpuinfo has no such line get "unknown".
std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown";
}

// Tells the file system by the magic number statfs reports; a number not listed here is printed in
// decimal.
std::string fileSystemOf(const std::string& path) {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0) return "unknown";
    switch (info.f_type) {
        case 0xEF53:
            return "ext4";
        case 0x01021994:
            return "tmpfs";
        case 0x58465342:
            return "xfs";
        case 0x9123683E:
            return "btrfs";
        case 0x794C7630:
            return "overlayfs";
        default:
            return "type " + format("%.0f", static_cast<double>(info.f_type));
    }
}

// Writes back what earlier runs left dirty, so that no run pays for the one before it.
void settle(const std::string& folder) {
    // The descriptor only tells syncfs which file system to flush, and it flushes all of it, not
    // just this folder. If the folder cannot be opened, the run goes ahead unsettled.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

// One line of the result table: a command on one container size, with its own runs and those of
// the floor it is compared with.
struct Row {
    std::string what;
    long items = 0;
    Series measured;
    Series floor;
};

void printRow(const Row& row) {
    const double seconds = median(row.measured.seconds);
    const double floor = median(row.floor.seconds);
    std::cout << "| " << row.what << " | " << withThousands(row.items) << " | ";
    if (row.measured.seconds.empty()) {
        std::cout << "failed: " << row.measured.error << " | | | | | | |\n";
        return;
    }
    std::cout << format("%.3f", seconds) << " | ";
    std::cout << (row.floor.seconds.empty() ? "-" : format("%.3f", floor)) << " | ";
    // The ratio needs a floor above 0, else a dash stands in. The next figure is microseconds per
    // item: 2.5 s for 1,000,000 items prints 2.50. Peak memory turns from KiB into MiB.
    std::cout << (row.floor.seconds.empty() || floor <= 0 ? "-" : format("%.2f", seconds / floor))
              << " | " << format("%.2f", seconds / static_cast<double>(row.items) * 1e6) << " | "
              << format("%.3f", medianOf(row.measured.all, "cpu_seconds")) << " | "
              << (row.floor.all.empty() ? "-"
                                        : format("%.3f", medianOf(row.floor.all, "cpu_seconds")))
              << " | " << format("%.0f", median(row.measured.peakKb) / 1024) << " | "
              << row.measured.seconds.size() << " |\n";
}

// Pairs rows of the same command at exactly these two sizes, so other --sizes leave the list
// empty. Ten times the items should take ten times as long: 0.2 s and 2.1 s print 10.5 x, within
// the limit of 11.
void printLinearity(const std::vector<Row>& rows) {
    std::cout << "\nTime per item from 100,000 to 1,000,000 items (linear when the 1,000,000"
                 " figure is at most 11 x the 100,000 one):\n\n";
    for (const Row& large : rows) {
        if (large.items != 1000000 || large.measured.seconds.empty()) continue;
        for (const Row& small : rows) {
            if (small.what != large.what || small.items != 100000 ||
                small.measured.seconds.empty()) {
                continue;
            }
            const double factor = median(large.measured.seconds) / median(small.measured.seconds);
            std::cout << "- " << large.what << ": " << format("%.1f", factor) << " x";
            if (!large.floor.seconds.empty() && !small.floor.seconds.empty()) {
                std::cout << " (its floor: "
                          << format("%.1f",
                                    median(large.floor.seconds) / median(small.floor.seconds))
                          << " x)";
            }
            std::cout << "\n";
        }
    }
}

// Measures all containers first and prints the tables afterwards. Results go to standard output
// and progress to standard error, so the report can be redirected without the progress lines.
int run(const Options& options) {
    // Made absolute so that the paths built from it, some of which go to the window program, do
    // not depend on a working directory.
    const std::string work = std::filesystem::absolute(options.work).string();
    utsname system{};
    ::uname(&system);
    std::cout << "Machine: " << cpuModel() << ", " << ::sysconf(_SC_NPROCESSORS_ONLN) << " cores, "
              << format("%.1f", static_cast<double>(::sysconf(_SC_PHYS_PAGES)) *
                                    static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 30))
              << " GiB, Linux " << system.release << ", work folder on " << fileSystemOf(work)
              << "\nLoad average at start: " << loadAverage() << "\n"
              << std::flush;

    std::vector<Row> rows;
    // Runs everything for one container and appends its rows. A missing container is reported and
    // skipped, leaving no row, and the other sizes still run.
    const auto measureContainer = [&](long items, bool text) {
        const std::string name = "bench" + std::to_string(items) + (text ? "text" : "pic");
        const std::string container = work + "/" + name + ".res";
        if (!std::filesystem::exists(container)) {
            std::cerr << "resbench: no " << container << " (make it with resbench-gen)\n";
            return;
        }
        const ProgramFolderPaths folders = prepareProgramFolder(work + "/" + name);
        const std::string palette = folders.program + "palette.bin";
        const int reps = items >= 1000000 ? options.largeReps : options.reps;
        // The window is timed only with text containers whose size is also in --window-sizes; a
        // size listed there but not in --sizes is not measured.
        const bool window = !options.window.empty() && text &&
                            std::find(options.windowSizes.begin(), options.windowSizes.end(),
                                      items) != options.windowSizes.end();
        const std::string kind = text ? "text" : "image";
        // All four rows are set up here, but only those that apply to this container are added to
        // the result at the end.
        Row open{"Library Open (" + kind + ")", items, {}, {}};
        Row save{"Library Save (" + kind + ")", items, {}, {}};
        Row windowOpen{"Window Open (" + kind + ")", items, {}, {}};
        Row windowSave{"Window Save (" + kind + ")", items, {}, {}};

        std::cerr << "resbench: " << name << ", " << reps << " runs, load " << loadAverage()
                  << "\n";
        // Untimed: the first Open creates the export files that every timed run replaces.
        runInChild([&](Figures& f) { libraryOpen(container, folders, f); }, options.timeout);
        const std::string output = outputPathOf(container, folders);
        // Floor and command take turns within each repetition, so a slow spell of the machine
        // tends to hit both and disturbs their ratio less than two separate blocks of runs would.
        for (int rep = 0; rep < reps; ++rep) {
            settle(folders.exportFolder);
            open.floor.add(runInChild(
                [&](Figures& f) {
                    const double cpu = cpuSeconds();
                    f["seconds"] = openFloor(container, folders.exportFolder, text, palette);
                    f["cpu_seconds"] = cpuSeconds() - cpu;
                },
                options.timeout));
            settle(folders.exportFolder);
            open.measured.add(runInChild([&](Figures& f) { libraryOpen(container, folders, f); },
                                         options.timeout));
            // A Save takes milliseconds: more runs keep a busy machine's hiccups out of the
            // median.
            for (int repeat = 0; text && repeat < kSaveRunsPerRun; ++repeat) {
                settle(folders.exportFolder);
                save.floor.add(runInChild(
                    [&](Figures& f) {
                        // Reading the container and building the saved bytes happen before the CPU
                        // clock starts, so the floor is charged for saveFloor alone.
                        const std::string bytes = savedFormOf(readWholeFile(container));
                        const double cpu = cpuSeconds();
                        f["seconds"] = saveFloor(bytes, output);
                        f["cpu_seconds"] = cpuSeconds() - cpu;
                    },
                    options.timeout));
                settle(folders.exportFolder);
                save.measured.add(runInChild(
                    [&](Figures& f) { librarySave(container, folders, f); }, options.timeout));
            }
            if (window) {
                settle(folders.exportFolder);
                // One run of the window program yields the figures of both its Open and its Save.
                const RunOutcome outcome =
                    runProgram({options.window, container, folders.program}, options.timeout);
                if (!outcome.ok) {
                    // Both rows get the error, since neither has figures from this run. The
                    // continue goes on to the next repetition, and the progress line is skipped.
                    windowOpen.measured.error = windowSave.measured.error = outcome.error;
                    continue;
                }
                // A copy that is not const, because the lookups below use operator[]; a figure the
                // program did not report therefore counts as 0 instead of stopping the benchmark.
                Figures f = outcome.figures;
                windowOpen.measured.add({true,
                                         "",
                                         {{"seconds", f["open_seconds"]},
                                          {"cpu_seconds", f["open_cpu_seconds"]},
                                          {"peak_kb", f["open_peak_kb"]}}});
                windowSave.measured.add({true,
                                         "",
                                         {{"seconds", f["save_seconds"]},
                                          {"cpu_seconds", f["save_cpu_seconds"]},
                                          {"peak_kb", f["peak_kb"]}}});
                // Adds the remaining figures, such as scroll_ms and type_ms, for the window table.
                // insert keeps keys already present, so peak_kb stays the Open's own value and is
                // not replaced by the one used for the Save.
                windowOpen.measured.all.back().insert(f.begin(), f.end());
            }
            std::cerr << "resbench:   run " << rep + 1 << " done, load " << loadAverage() << "\n";
        }
        if (window) {
            // The window is held against the same floors as the library, copied only now that all
            // their runs are in.
            windowOpen.floor = open.floor;
            windowSave.floor = save.floor;
        }
        rows.push_back(open);
        // An image container gets no Save runs, so its empty row is left out.
        if (text) rows.push_back(save);
        if (window) {
            rows.push_back(windowOpen);
            rows.push_back(windowSave);
        }
    };

    for (const long items : options.sizes) measureContainer(items, true);
    for (const long items : options.imageSizes) measureContainer(items, false);

    std::cout << "\n| Command | Items | Median s | Floor s | Ratio to floor | us per item"
                 " | CPU s | Floor CPU s | Peak MiB | Runs |\n"
                 "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const Row& row : rows) printRow(row);
    printLinearity(rows);

    // The heading waits for the first row that qualifies, so a benchmark without successful window
    // runs prints no empty table.
    bool windowHeader = false;
    for (const Row& row : rows) {
        if (row.what.rfind("Window Open", 0) != 0 || row.measured.all.empty()) continue;
        if (!windowHeader) {
            std::cout << "\nWindow, median of the runs:\n\n| Items | Container MiB | Peak MiB"
                         " with it open | Limit MiB (3 x size + 100) | Scroll to last row ms"
                         " | Type into it ms |\n|---:|---:|---:|---:|---:|---:|\n";
            windowHeader = true;
        }
        // The size is in MiB, as the limit needs: a container of 40 MiB may take 3 x 40 + 100 =
        // 220 MiB. The limit is only printed beside the peak, not enforced.
        const double size = static_cast<double>(std::filesystem::file_size(
                                work + "/bench" + std::to_string(row.items) + "text.res")) /
                            (1 << 20);
        std::cout << "| " << withThousands(row.items) << " | " << format("%.1f", size) << " | "
                  << format("%.0f", medianOf(row.measured.all, "open_peak_kb") / 1024) << " | "
                  << format("%.0f", 3 * size + 100) << " | "
                  << format("%.1f", medianOf(row.measured.all, "scroll_ms")) << " | "
                  << format("%.1f", medianOf(row.measured.all, "type_ms")) << " |\n";
    }
    std::cout << "\nLoad average at end: " << loadAverage() << "\n";
    return 0;
}

}  // namespace
}  // namespace zarn::bench

// Exits with 2 for a bad command line and 1 when run throws. Failed or timed-out child runs and
// missing containers show up in the output only and still end in 0.
int main(int argc, char** argv) {
    const auto options = zarn::bench::parseOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: resbench --work DIR [--sizes N,...] [--reps R] [--large-reps R]"
                     " [--image-sizes N,...] [--window PROGRAM] [--window-sizes N,...]"
                     " [--timeout SECONDS]\n";
        return 2;
    }
    try {
        return zarn::bench::run(*options);
    } catch (const std::exception& error) {
        std::cerr << "resbench: " << error.what() << "\n";
        return 1;
    }
}
