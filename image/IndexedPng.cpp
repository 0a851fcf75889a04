/*
 * Builds a PNG in memory as the signature and four chunks, with the palette ahead of the pixel
 * data as the format requires. putChunk appends each chunk to the one buffer and takes the
 * checksum from the bytes it has just appended. Numbers go out through putU32, high byte first.
 */
#include "IndexedPng.h"

#include <array>
#include <stdexcept>
#include <string_view>

#include "StbLibrary.h"

namespace zarn {

namespace {

// One entry for each byte value, its eight shift steps done in advance. 128 shifts down to 1 in
// seven steps, and the eighth gives 0xEDB88320.
std::array<std::uint32_t, 256> crcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putChunk(std::vector<std::uint8_t>& out, std::string_view type,
              std::span<const std::uint8_t> data) {
    static const std::array<std::uint32_t, 256> table = crcTable();
    putU32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, which keeps the length out of the CRC.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the chunk's type and data.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = typeAt; i < out.size(); ++i)
        crc = table[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
    putU32(out, crc ^ 0xFFFFFFFFu);
}

}  // namespace

std::vector<std::uint8_t> writeIndexedPng(int width, int height,
                                          std::span<const std::uint8_t> indices,
                                          std::span<const std::uint8_t> palette) {
    // The palette must have all 256 entries (768 / 3), so that whatever value an index byte has,
    // it names a colour.
    if (width < 1 || height < 1 || indices.size() != std::size_t(width) * std::size_t(height) ||
        palette.size() != 768)
        throw std::invalid_argument("writeIndexedPng: sizes do not match");
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<std::uint8_t> header;
    putU32(header, static_cast<std::uint32_t>(width));
    putU32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 3, 0, 0, 0});  // depth, indexed, deflate, filter, no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "PLTE", palette);

    // Each row: filter type 0 (none), then its indices.
    std::vector<std::uint8_t> raw;
    // One extra byte a row for the filter type: 3 x 2 pixels make 8 raw bytes.
    raw.reserve((std::size_t(width) + 1) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto row = indices.subspan(std::size_t(y) * std::size_t(width), std::size_t(width));
        raw.insert(raw.end(), row.begin(), row.end());
    }
    putChunk(png, "IDAT", stb::zlibCompress(raw));
    putChunk(png, "IEND", {});
    return png;
}

}  // namespace zarn
