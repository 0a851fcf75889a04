/*
 * Turns 8-bit palette indices into a one-plane PCX: a header, then each row packed by packRow. The
 * header starts as a copy of the model's, or as a fresh one, and the fields that describe the
 * pixels are then overwritten. No palette is appended; the result ends with the last row.
 */
#include "PcxEncoder.h"

#include <algorithm>
#include <stdexcept>

#include "PcxImage.h"

namespace zarn {

namespace {

int u16At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}

void putU16(std::vector<std::uint8_t>& bytes, std::size_t at, int value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// The header a picture without a model gets: 72 dots per inch, the window from (0, 0).
std::vector<std::uint8_t> freshHeader() {
    std::vector<std::uint8_t> header(kPcxHeaderSize, 0);
    putU16(header, 12, 72);
    putU16(header, 14, 72);
    putU16(header, 68, 1);  // palette interpretation: colour
    return header;
}

// Runs end with the row, as each call sees one line. 7 7 7 0xC8 becomes 0xC3 0x07 0xC1 0xC8: a
// single byte from 0xC0 up needs a run of one, or a reader would take it for a code. 100 equal
// bytes split into 63 and 37.
void packRow(std::vector<std::uint8_t>& out, const std::uint8_t* line, std::size_t length) {
    for (std::size_t x = 0; x < length;) {
        std::size_t run = 1;
        while (x + run < length && run < 63 && line[x + run] == line[x]) ++run;
        if (run > 1 || line[x] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        out.push_back(line[x]);
        x += run;
    }
}

}  // namespace

std::vector<std::uint8_t> encodeGamePcx(int width, int height,
                                        std::span<const std::uint8_t> indices,
                                        std::span<const std::uint8_t> model) {
    if (width < 1 || height < 1 || width > kMaxPcxWidth || height > kMaxPcxHeight ||
        indices.size() != std::size_t(width) * std::size_t(height))
        throw std::invalid_argument("encodeGamePcx: the picture's size does not fit a PCX");
    // A model shorter than the header, an empty one included, counts as none.
    const bool hasModel = model.size() >= kPcxHeaderSize;
    std::vector<std::uint8_t> out =
        hasModel ? std::vector<std::uint8_t>(model.begin(), model.begin() + kPcxHeaderSize)
                 : freshHeader();
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    out[65] = 1;

    const int modelXMin = hasModel ? u16At(model, 4) : 0;
    const int modelYMin = hasModel ? u16At(model, 6) : 0;
    const int modelWidth = hasModel ? u16At(model, 8) - modelXMin + 1 : 0;
    const int modelLine = hasModel ? u16At(model, 66) : 0;
    // The window keeps its origin while the far corner still fits in 16 bits.
    const int xMin = modelXMin + width - 1 <= 0xFFFF ? modelXMin : 0;
    const int yMin = modelYMin + height - 1 <= 0xFFFF ? modelYMin : 0;
    putU16(out, 4, xMin);
    putU16(out, 6, yMin);
    putU16(out, 8, xMin + width - 1);
    putU16(out, 10, yMin + height - 1);
    // The model's line length is kept only for the same width and when it holds a row; otherwise
    // the width is rounded up to even, 319 to 320.
    const int line = modelWidth == width && modelLine >= width ? modelLine : width + (width & 1);
    putU16(out, 66, line);

    // The loop writes only the first width bytes, so the padding stays 0 in each row.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(line), 0);
    for (int y = 0; y < height; ++y) {
        std::copy_n(indices.begin() + static_cast<std::ptrdiff_t>(y) * width, width, row.begin());
        packRow(out, row.data(), row.size());
    }
    return out;
}

}  // namespace zarn
