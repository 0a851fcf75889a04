#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zarn {

// A PNG of palette indices: 8 bits a pixel, colour type 3, the PLTE chunk from `palette` (768
// RGB bytes), rows unfiltered, the pixel data compressed by stb's zlib.
std::vector<std::uint8_t> writeIndexedPng(int width, int height,
                                          std::span<const std::uint8_t> indices,
                                          std::span<const std::uint8_t> palette);

}  // namespace zarn
