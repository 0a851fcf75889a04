#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Small picture files written byte by byte, for the kinds an image editor writes: PCX of the
// kinds other than the game's, and PNG of any colour type.
namespace zarn::test {

using Bytes = std::vector<std::uint8_t>;

inline std::span<const std::uint8_t> spanOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A PCX of `planes` planes of 8 bits (3: RGB, 4: RGBA), stored plain, from 3 or 4 bytes a pixel.
std::string truecolourPcx(int width, int height, int planes, const Bytes& pixels);

// A PCX of 1, 2 or 4 bits a pixel in `planes` planes with the 16 colours of the header
// (`colours`: up to 48 RGB bytes); `indices` one a pixel, stored plain.
std::string fewColourPcx(int width, int height, int bitsPerPixel, int planes,
                         const Bytes& indices, const Bytes& colours);

// A PNG chunk (stb does not check the CRC, which is left 0 where `crc` is false).
std::string pngChunk(const std::string& type, const std::string& data);

// A PNG of colour type 2 (RGB, 3 bytes a pixel) or 6 (RGBA, 4), rows unfiltered; the pixel
// data is `zlib` when given, else the rows compressed.
std::string truecolourPng(int width, int height, int colourType, const Bytes& pixels,
                          const std::string& zlib = {});

}  // namespace zarn::test
