#pragma once

#include <string>

#include "FileSystem.h"

namespace zarn {

struct PackReport {
    int replaced = 0;  // items whose file differs from the source's bytes
    int kept = 0;      // items written back as the source holds them
};

// Rebuilds an image container from the source and a folder of numbered .pcx files as extract
// writes them (the item's bytes, then the palette file). Each file must end in the palette
// file's bytes, which are taken off again; a changed file must decode as an image. Items of
// 0 or 1 bytes have no file and keep their bytes. The header's first ten bytes are copied, the
// offset entries laid out anew, and any bytes after the last item kept, so an unchanged folder
// gives back the source byte for byte. Each file is read once, and a replaced item is written
// from exactly the bytes that were checked; a file larger than any image the decoder takes is
// refused by its size, unread. Nothing is written when any file cannot be read as a file, is
// too large, changed while it was read, carries another palette or does not decode: the error
// names every such file and what stands in its place. The palette must be one (readPalette).
// The output appears whole or not at all, and never over the container, the palette or a file
// read from the folder.
PackReport packImages(const std::string& containerPath, const std::string& folder,
                      const std::string& paletteFile, const std::string& outputPath,
                      FileSystem& fs = systemFileSystem());

}  // namespace zarn
