#pragma once

#include <string>

#include <vector>

#include "FileSystem.h"
#include "PictureReplacement.h"

namespace zarn {

struct PackReport {
    int replaced = 0;  // items whose file differs from the source's bytes
    int kept = 0;      // items written back as the source holds them
    std::vector<std::string> notes;     // replaced pictures of another size, colours mapped
    std::vector<std::string> warnings;  // pictures that fill an empty slot
};

// Rebuilds an image container from the source and a folder of numbered pictures as extract
// writes them, by the rule the window's Save follows too (planPictureRebuild): a changed file
// replaces its item, an unchanged one leaves it as it was. The header's first ten bytes are
// copied, the offset entries laid out anew, and any bytes after the last item kept, so an
// unchanged folder gives back the source byte for byte. Each file is read once, and a replaced
// item is written from exactly the bytes that were checked. Nothing is written when any file
// cannot be used: the error names every such file. The palette must be one (readPalette). The
// output appears whole or not at all, and never over the container, the palette or a file read
// from the folder.
PackReport packImages(const std::string& containerPath, const std::string& folder,
                      const std::string& paletteFile, const std::string& outputPath,
                      FileSystem& fs = systemFileSystem(), const PictureOptions& options = {});

// What pack prints when it is done: a line for each replaced picture of another size, then
// "OUT: 1 image replaced from DIR, 4 items kept".
std::string packSummary(const PackReport& report, const std::string& outputPath,
                        const std::string& folder);

}  // namespace zarn
