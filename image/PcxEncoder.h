#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zarn {

// The widest picture the game's PCX can describe: its line length (even) is a 16-bit field.
inline constexpr int kMaxPcxWidth = 65534;
inline constexpr int kMaxPcxHeight = 65536;

// Encodes palette indices (width x height, rows top to bottom) as the game's PCX item: the
// 128-byte header of an 8-bit, one-plane, version-5, run-length encoded image and the rows,
// each packed on its own, without the palette tail. `model` is the header of the item this
// one replaces (128 bytes) or empty: its fields are kept where they still describe the new
// picture (resolution, screen size, the window's origin, and the line length when the width is
// the same).
std::vector<std::uint8_t> encodeGamePcx(int width, int height,
                                        std::span<const std::uint8_t> indices,
                                        std::span<const std::uint8_t> model = {});

}  // namespace zarn
