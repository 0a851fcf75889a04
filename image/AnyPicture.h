#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "PcxImage.h"

namespace zarn {

// A picture as an image editor saved it, decoded whatever its file type.
struct AnyPicture {
    std::string fileType;  // "8-bit PCX", "24-bit PCX", "4-plane PCX", "PNG", "BMP", "GIF", ...
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // 4 bytes a pixel, rows top to bottom
    // The file's own palette index of each pixel, for the files that have one per pixel in the
    // 256-colour palette (8-bit PCX); empty otherwise.
    std::vector<std::uint8_t> indices;
};

// Decodes any picture this program reads, its type told by its content: PCX of every common
// kind (8-bit with the palette at the end, 24-bit, 4-plane RGBA, 1, 2 and 4 bits with the
// header's 16 colours), PNG, BMP and GIF (the first frame). Dimensions are checked against
// `limits` before anything is decoded. Throws ImageError whose what() starts with the file
// type ("BMP: ...").
AnyPicture decodeAnyPicture(std::span<const std::uint8_t> file, const ImageLimits& limits = {});

// The PCX kinds: what decodeAnyPicture does for a file that starts with 0x0A.
AnyPicture decodeAnyPcx(std::span<const std::uint8_t> file, const ImageLimits& limits = {});

}  // namespace zarn
