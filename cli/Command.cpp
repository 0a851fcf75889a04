/*
 * Path helpers for the commands' rules: they derive a bare name from a container's path, join
 * names to folders and settle which palette file applies.
 */
#include "Command.h"

#include "Commands.h"
#include "FileSystem.h"
#include "ResFormat.h"
#include "RestextCommands.h"

namespace zarn {

std::string stemOf(const std::string& path) {
    const std::string name(fileNameOf(path));
    const std::size_t dot = name.rfind('.');
    // A leading dot does not start an extension: ".res" stays whole, while "a.b.res" gives "a.b".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folderPrefix(folder) + name;
}

std::string paletteOption(const CommandLine& line) {
    if (const auto palette = line.value("--palette")) return *palette;
    std::string folder = runningProgramFolder();
    if (folder.empty()) folder = std::string(".") + kPathSeparator;
    return ProgramFolders::at(folder).paletteFile;
}

}  // namespace zarn
