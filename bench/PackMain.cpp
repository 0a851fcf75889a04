// resbench-pack: restext's extract and pack on a generated image container, in process.
// Prints a Markdown table of medians: extracting the pictures as .pcx and as PNG, packing the
// unchanged folders (each file compared with its item; each PNG decoded and compared pixel by
// pixel), and packing a folder in which every tenth picture was replaced by another one
// (the next one, where that one decodes).
//
//   resbench-pack [PICTURES [REPS]]     default 5000 pictures, 3 runs each
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#include "ContainerGenerator.h"
#include "PackCommand.h"
#include "PcxImage.h"
#include "PictureExtract.h"
#include "RestextCommands.h"

namespace {

namespace fs = std::filesystem;

// Wall-clock and processor seconds of a run (medians): on a busy machine the first waits for
// the processor, the second is the work itself.
struct Seconds {
    double wall = 0;
    double cpu = 0;
};

Seconds medianSeconds(int reps, const std::function<void()>& prepare,
                      const std::function<void()>& run) {
    std::vector<double> walls, cpus;
    for (int i = 0; i < reps; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        run();
        cpus.push_back(double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        walls.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

void freshFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zarn;
    const std::size_t pictures = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 5000;
    const int reps = argc > 2 ? std::atoi(argv[2]) : 3;
    const fs::path work = fs::temp_directory_path() / ("resbench-pack-" + std::to_string(::getpid()));
    fs::create_directories(work);
    try {
        const std::string container = (work / "benchpic.res").string();
        const std::string palette = (work / "palette.bin").string();
        const std::string containerBytes = bench::makeImageContainer(pictures, 7);
        bench::writeWholeFile(container, containerBytes);
        bench::writeWholeFile(palette, bench::makePalette());
        const fs::path pcx = work / "pcx", png = work / "png", edited = work / "edited";
        const std::string output = (work / "out" / "benchpic.res").string();
        fs::create_directories(work / "out");

        const auto extractPcx = [&](const fs::path& folder) {
            extractItems(container, folder.string(), palette);
        };
        const Seconds extractPcxTime =
            medianSeconds(reps, [&] { freshFolder(pcx); }, [&] { extractPcx(pcx); });
        const Seconds extractPngTime = medianSeconds(
            reps, [&] { freshFolder(png); }, [&] { extractPictures(container, png.string(), palette); });

        PackReport report;
        const auto pack = [&](const fs::path& folder) {
            report = packImages(container, folder.string(), palette, output);
        };
        const Seconds packPcxTime = medianSeconds(reps, [] {}, [&] { pack(pcx); });
        const bool pcxSame = bench::readWholeFile(output) == containerBytes;
        const Seconds packPngTime = medianSeconds(reps, [] {}, [&] { pack(png); });
        const bool pngSame = bench::readWholeFile(output) == containerBytes;

        // Every tenth picture replaced by the one after it: re-checked, decoded and mapped.
        freshFolder(edited);
        extractPcx(edited);
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(edited))
            if (entry.path().extension() == ".pcx") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        // (A few generated sprites are cut short; a copy of one would be refused, so they are
        // left out.)
        const auto decodes = [](const fs::path& file) {
            try {
                decodePcxFile(file.string());
                return true;
            } catch (const ImageError&) {
                return false;
            }
        };
        for (std::size_t i = 0; i + 1 < files.size(); i += 10) {
            if (decodes(files[i + 1]))
                fs::copy_file(files[i + 1], files[i], fs::copy_options::overwrite_existing);
        }
        const Seconds packEditedTime = medianSeconds(reps, [] {}, [&] { pack(edited); });
        const int replaced = report.replaced;

        std::printf("| resbench-pack: %zu items (%zu pictures), median of %d | wall s | CPU s |\n",
                    pictures, files.size(), reps);
        std::printf("|---|---|---|\n");
        const auto line = [](const std::string& what, Seconds s) {
            std::printf("| %s | %.3f | %.3f |\n", what.c_str(), s.wall, s.cpu);
        };
        line("extract (.pcx)", extractPcxTime);
        line("extract --format png", extractPngTime);
        line(std::string("pack, unchanged .pcx folder (output ") +
                 (pcxSame ? "equals" : "DIFFERS FROM") + " the source)",
             packPcxTime);
        line(std::string("pack, unchanged PNG folder (output ") +
                 (pngSame ? "equals" : "DIFFERS FROM") + " the source)",
             packPngTime);
        line("pack, " + std::to_string(replaced) + " pictures replaced", packEditedTime);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "resbench-pack: %s\n", e.what());
        fs::remove_all(work);
        return 1;
    }
    fs::remove_all(work);
    return 0;
}
