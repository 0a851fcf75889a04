#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The one place that includes the stb single-file libraries (stb_image for PNG, BMP and GIF,
// stb_image_write for zlib). Nothing else sees their macros or their C interface.
namespace zarn::stb {

// Width, height and the number of channels the file holds, from its header alone.
struct Info {
    int width = 0;
    int height = 0;
    int channels = 0;
};

// Reads the header of a PNG, BMP or GIF file without decoding it. Returns false and sets
// `reason` (the library's words) when the header does not read.
bool readInfo(std::span<const std::uint8_t> file, Info& info, std::string& reason);

// Decodes the file (the first frame of a GIF) as RGBA, 4 bytes a pixel. No single allocation of
// the library may exceed `allocationCap` bytes: a file that claims a few pixels but inflates to
// gigabytes fails with the library's out-of-memory reason. Returns false and sets `reason` when
// it does not decode.
bool decodeRgba(std::span<const std::uint8_t> file, std::size_t allocationCap, Info& info,
                std::vector<std::uint8_t>& rgba, std::string& reason);

// zlib-compresses `data` (the zlib stream a PNG's IDAT chunks carry).
std::vector<std::uint8_t> zlibCompress(std::span<const std::uint8_t> data);

}  // namespace zarn::stb
