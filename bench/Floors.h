#pragma once

// The floors: the work that no Open or Save can avoid, done with plain POSIX calls and no
// checks beyond what the calls report. Each returns the seconds it took.

#include <string>

namespace zarn::bench {

// Reads the container whole, then creates (or replaces) and writes one export file per item,
// named like the program's: "%.4d" of the index, ".txt" for texts; ".pcx" for images of more
// than one byte, followed by the palette, which is read once. Per item: open, fstat, one write,
// ftruncate only when the old file was longer, close.
double openFloor(const std::string& containerPath, const std::string& exportFolder,
                 bool textContainer, const std::string& palettePath);

// Creates (or replaces) the output file and writes the saved container's bytes in one call,
// over the old file and cut to length like the export files: open, fstat, write, ftruncate
// only when the old file was longer, close.
double saveFloor(const std::string& savedBytes, const std::string& outputPath);

}  // namespace zarn::bench
