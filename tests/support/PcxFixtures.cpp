/*
 * Builds PCX test images and palette tails byte by byte in a string. pcxItem writes a 128-byte
 * header, lays the rows out with their padding in one flat stream, and then copies that stream or
 * run-length packs it. Packing the whole stream at once or one row's range at a time is what
 * decides whether runs may cross row ends. indices must hold at least width x height values.
 */
#include "PcxFixtures.h"

namespace zarn::test {

namespace {

// Low byte first: 319 (0x013F) becomes 3F 01.
void putU16(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// A byte with its top two bits set is read as a run count, so a single value from 0xC0 up needs a
// count too: one 0xC5 becomes C1 C5. The length must stay within 1 to 63 to fit the six low bits.
void packRun(std::string& out, std::uint8_t value, int length) {
    if (length > 1 || value >= 0xC0) out.push_back(static_cast<char>(0xC0 | length));
    out.push_back(static_cast<char>(value));
}

// Run-length packs bytes [from, to) of `stream`.
void pack(std::string& out, const std::vector<std::uint8_t>& stream, std::size_t from,
          std::size_t to) {
    for (std::size_t x = from; x < to;) {
        int run = 1;
        while (x + run < to && run < 63 && stream[x + run] == stream[x]) ++run;
        packRun(out, stream[x], run);
        x += run;
    }
}

}  // namespace

std::string pcxItem(int width, int height, const std::vector<std::uint8_t>& indices,
                    PcxPacking packing, int bytesPerLine, std::uint8_t padValue) {
    // A width of 5 gives rows of 6 bytes.
    if (bytesPerLine == 0) bytesPerLine = width + (width & 1);
    std::string out;
    out.push_back('\x0A');
    out.push_back('\x05');
    out.push_back(packing == PcxPacking::Plain ? '\x00' : '\x01');
    out.push_back('\x08');
    putU16(out, 0);
    putU16(out, 0);
    putU16(out, width - 1);
    putU16(out, height - 1);
    putU16(out, 72);
    putU16(out, 72);
    out.append(48, '\0');
    out.push_back('\0');
    out.push_back('\x01');
    putU16(out, bytesPerLine);
    putU16(out, 1);
    putU16(out, 0);
    putU16(out, 0);
    // Fills the header up to 128 bytes: 74 are written before this.
    out.append(54, '\0');

    std::vector<std::uint8_t> stream;
    stream.reserve(static_cast<std::size_t>(bytesPerLine) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < bytesPerLine; ++x)
            stream.push_back(x < width ? indices[static_cast<std::size_t>(y) * width + x]
                                       : padValue);
    switch (packing) {
        case PcxPacking::Plain:
            out.append(stream.begin(), stream.end());
            break;
        case PcxPacking::AcrossRows:
            pack(out, stream, 0, stream.size());
            break;
        case PcxPacking::RowByRow:
            for (int y = 0; y < height; ++y)
                pack(out, stream, static_cast<std::size_t>(y) * bytesPerLine,
                     static_cast<std::size_t>(y + 1) * bytesPerLine);
            break;
    }
    return out;
}

std::string colourfulPalette(int seed) {
    std::string out(1, '\x0C');
    for (int i = 0; i < 256; ++i) {
        out.push_back(static_cast<char>((i * 7 + seed) & 0xFF));
        out.push_back(static_cast<char>((255 - i + seed * 3) & 0xFF));
        out.push_back(static_cast<char>((i * 13 + 91 + seed) & 0xFF));
    }
    return out;
}

}  // namespace zarn::test
