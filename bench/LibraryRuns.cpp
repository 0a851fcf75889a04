/*
 * Runs the library's Open and Save in this process and records wall time, processor time and peak
 * memory in the caller's figures. prepareProgramFolder comes first, since both runs take their
 * folders from its result. Setup and checking stay outside the clocks.
 */
#include "LibraryRuns.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "Commands.h"
#include "ContainerGenerator.h"

namespace zarn::bench {

// A path of "work" gives "work/" and "work/dat/". Creating the export folder also creates its
// parent, which must exist before the palette is written; a palette already there is kept.
ProgramFolderPaths prepareProgramFolder(const std::string& path) {
    ProgramFolderPaths folders{path, path};
    if (folders.program.empty() || folders.program.back() != '/') folders.program += '/';
    folders.exportFolder = folders.program + "dat/";
    std::filesystem::create_directories(folders.exportFolder);
    if (!std::filesystem::exists(folders.program + "palette.bin")) {
        writeWholeFile(folders.program + "palette.bin", makePalette());
    }
    return folders;
}

std::string outputPathOf(const std::string& container, const ProgramFolderPaths& folders) {
    return folders.exportFolder + std::filesystem::path(container).filename().string();
}

void libraryOpen(const std::string& container, const ProgramFolderPaths& folders,
                 Figures& figures) {
    ItemTable table;
    std::string trace;
    SourceHandle source;
    const double cpu = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    openContainer(container, ProgramFolders::at(folders.program), table, trace, source);
    figures["seconds"] = secondsSince(start);
    figures["cpu_seconds"] = cpuSeconds() - cpu;
    figures["peak_kb"] = peakResidentKb();
    figures["rows"] = static_cast<double>(table.rows.size());
}

void librarySave(const std::string& container, const ProgramFolderPaths& folders,
                 Figures& figures) {
    // The table and the held source as a completed Open leaves them.
    ItemTable table;
    std::string trace;
    SourceHandle source = systemFileSystem().openRead(container);
    // The kind is fixed, so this run is for text containers only.
    readContainer(*source, ContainerKind::Text, table, trace);
    // The save takes no trace, so it is dropped before the clocks start.
    trace = std::string();

    const double cpu = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const std::string written =
        saveContainer(container, ProgramFolders::at(folders.program), table, source);
    figures["seconds"] = secondsSince(start);
    figures["cpu_seconds"] = cpuSeconds() - cpu;
    figures["peak_kb"] = peakResidentKb();

    // Compared after the figures are taken, so that reading both files back does not count as
    // saving.
    if (bench::readWholeFile(written) != savedFormOf(bench::readWholeFile(container))) {
        throw std::runtime_error("the saved container differs from its source");
    }
}

}  // namespace zarn::bench
