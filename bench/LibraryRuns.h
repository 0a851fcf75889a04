#pragma once

// The library's commands as the window runs them, each timed from the call to its return.

#include <string>

#include "ChildRun.h"

namespace zarn::bench {

struct ProgramFolderPaths {
    std::string program;       // ends in '/'
    std::string exportFolder;  // program + "dat/"
};

// Creates the program folder with an empty export folder and palette.bin if they are missing.
ProgramFolderPaths prepareProgramFolder(const std::string& path);

// The Open command on a fresh table: header, rows, trace, the export of every item, the texts.
// Reports "seconds", "peak_kb" and "rows".
void libraryOpen(const std::string& container, const ProgramFolderPaths& folders, Figures& figures);

// The Save command after the container was listed (untimed, without exports) and is held open,
// as after an Open: relayout and write. Reports "seconds" and "peak_kb", and checks that an
// unedited container comes back as its bytes and one zero byte.
void librarySave(const std::string& container, const ProgramFolderPaths& folders, Figures& figures);

// The saved container's path in the export folder.
std::string outputPathOf(const std::string& container, const ProgramFolderPaths& folders);

}  // namespace zarn::bench
