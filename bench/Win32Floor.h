#pragma once

// The Open's floor in the Windows edition: the file work that no Open can avoid, done with plain
// Win32 calls and no checks beyond what the calls report (the Windows twin of Floors.h).

#include <string>

namespace zarn::bench {

// Reads the container whole, then creates (or opens the old) export file of every item, named
// like the program's ("%.4d" of the index, ".txt" for texts; ".pcx" for images of more than one
// byte, the palette appended, read once) and writes it. Per item: CreateFileW (OPEN_ALWAYS, no
// sharing), GetFileSizeEx, one WriteFile, SetEndOfFile only when the old file was longer,
// CloseHandle. With checkLinks, each opened file is also asked whether the open followed a
// symbolic link, the least that an export must do under Wine, where a Unix link looks like the
// file it points to and opens as that file: one NtQueryObject for the name the open reached,
// compared with the name asked for. Returns the seconds it took. Paths are ASCII.
double openFloorWin32(const std::string& containerPath, const std::string& exportFolder,
                      bool textContainer, const std::string& palettePath, bool checkLinks);

}  // namespace zarn::bench
