#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::test {

// How a test image is encoded: rows packed one by one (runs stop at each row's end), the whole
// image packed as one stream (runs cross row ends, as some encoders write them), or stored
// plain without runs.
enum class PcxPacking { RowByRow, AcrossRows, Plain };

// A PCX item as an image container holds it: the 128-byte header and the pixel data of an
// 8-bit, one-plane, version-5 image, without the palette tail. `indices` holds width x height
// palette indices; each row is padded to bytesPerLine (0 means width rounded up to even) with
// `padValue`.
std::string pcxItem(int width, int height, const std::vector<std::uint8_t>& indices,
                    PcxPacking packing = PcxPacking::RowByRow, int bytesPerLine = 0,
                    std::uint8_t padValue = 0);

// A palette tail (0x0C, then 256 RGB triples) with colours that differ per index and channel,
// so that a wrong index or channel shows in a comparison.
std::string colourfulPalette(int seed = 0);

}  // namespace zarn::test
