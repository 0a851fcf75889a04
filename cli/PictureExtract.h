#pragma once

#include <string>
#include <vector>

#include "FileSystem.h"

namespace zarn {

// `restext extract --format png`: writes each picture of an image container into DIR as an
// indexed PNG (NNNN.png, the game's palette as its colours), pixel for pixel the .pcx file the
// window's Open exports; packing the unchanged folder gives the container back byte for byte.
// Items of 0 or 1 bytes get no file. An item that does not decode as a picture cannot be a PNG:
// it is written as the .pcx export writes it (its bytes, then the palette), and a warning in
// the returned list names it. The folder's index is written as the Open writes it. Like
// extract: the palette is checked first, and no numbered file may be the container or the
// palette; the folder must exist.
std::vector<std::string> extractPictures(const std::string& containerPath,
                                         const std::string& folder,
                                         const std::string& paletteFile,
                                         FileSystem& fs = systemFileSystem());

}  // namespace zarn
