#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "PcxImage.h"

namespace zarn {

// The largest item or palette file that is read for decoding; larger ones are refused.
inline constexpr std::int64_t kMaxImageItemBytes = 64 * 1024 * 1024;

// Reads the palette file that the export appends (whole, at most kMaxImageItemBytes).
// Throws ImageError naming the file when it cannot be read.
std::vector<std::uint8_t> readPaletteFile(const std::string& path,
                                          FileSystem& fs = systemFileSystem());

// One item of an image container as the export writes it into its file: the item's bytes, read
// from the held container at its position, then the palette. Items of 0 or 1 bytes carry no
// image and are refused, as is an item that is not wholly in the container. Throws ImageError.
std::vector<std::uint8_t> containerItemFile(InputFile& container, std::int32_t position,
                                            std::int32_t size,
                                            const std::vector<std::uint8_t>& palette);

// Decodes one item of an image container, read from the held container at its position, with
// the palette appended as the export writes it. Items of 0 or 1 bytes carry no image and are
// refused, as is an item that is not wholly in the container. Throws ImageError.
RgbImage decodeContainerItem(InputFile& container, std::int32_t position, std::int32_t size,
                             const std::vector<std::uint8_t>& palette,
                             const ImageLimits& limits = {});

}  // namespace zarn
