/*
 * Builds complete PCX and PNG files in memory as byte strings, so that a test controls what a
 * decoder is given. Both PCX builders start from the same 128-byte header and append uncompressed
 * rows, plane after plane within a row. The PNG builder joins signature and chunks, and compresses
 * the rows itself unless the caller brings a data stream. Arguments are not checked: pixel and
 * index vectors must cover the whole picture wherever they are read.
 */
#include "PictureFiles.h"

#include "StbLibrary.h"

namespace zarn::test {

namespace {

void putU16(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void putU32Big(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

std::string pcxHeader(int width, int height, int bitsPerPixel, int planes, int bytesPerLine,
                      const Bytes& colours) {
    std::string out = {'\x0A', '\x05', '\x00', static_cast<char>(bitsPerPixel)};
    putU16(out, 0);
    putU16(out, 0);
    // PCX stores the last column and row instead of the size: with the origin at 0, 13 pixels are
    // written as 12.
    putU16(out, width - 1);
    putU16(out, height - 1);
    putU16(out, 72);
    putU16(out, 72);
    std::string palette(48, '\0');
    for (std::size_t i = 0; i < colours.size() && i < 48; ++i)
        palette[i] = static_cast<char>(colours[i]);
    out += palette;
    out.push_back('\0');
    out.push_back(static_cast<char>(planes));
    putU16(out, bytesPerLine);
    putU16(out, 1);
    // 70 bytes stand before this filler, which brings the header to 128.
    out.append(58, '\0');
    return out;
}

}  // namespace

std::string truecolourPcx(int width, int height, int planes, const Bytes& pixels) {
    // The line length is the bare width, without padding to an even number: 13 pixels in 3 planes
    // take 39 bytes a row.
    std::string out = pcxHeader(width, height, 8, planes, width, {});
    for (int y = 0; y < height; ++y)
        for (int plane = 0; plane < planes; ++plane)
            for (int x = 0; x < width; ++x)
                out.push_back(
                    static_cast<char>(pixels[(std::size_t(y) * width + x) * planes + plane]));
    return out;
}

std::string fewColourPcx(int width, int height, int bitsPerPixel, int planes,
                         const Bytes& indices, const Bytes& colours) {
    // Rounds one plane's row up to whole 16-bit words: 11 pixels of 4 bits are 44 bits, so 59 / 16
    // * 2 gives 6 bytes.
    const int bytesPerLine = (width * bitsPerPixel + 15) / 16 * 2;
    std::string out = pcxHeader(width, height, bitsPerPixel, planes, bytesPerLine, colours);
    for (int y = 0; y < height; ++y)
        for (int plane = 0; plane < planes; ++plane) {
            std::string line(static_cast<std::size_t>(bytesPerLine), '\0');
            for (int x = 0; x < width; ++x) {
                // Each plane takes its own bits of the index, lowest first: index 5 in four 1-bit
                // planes becomes 1, 0, 1, 0.
                const int value =
                    (indices[std::size_t(y) * width + x] >> (plane * bitsPerPixel)) &
                    ((1 << bitsPerPixel) - 1);
                const int bit = x * bitsPerPixel;
                // The leftmost pixel goes into the high bits: at 2 bits a pixel, x = 1 starts at
                // bit 2 and is shifted left by 4.
                line[bit / 8] = static_cast<char>(line[bit / 8] |
                                                  (value << (8 - bitsPerPixel - bit % 8)));
            }
            out += line;
        }
    return out;
}

std::string pngChunk(const std::string& type, const std::string& data) {
    std::string out;
    putU32Big(out, static_cast<std::uint32_t>(data.size()));
    out += type + data;
    putU32Big(out, 0);
    return out;
}

std::string truecolourPng(int width, int height, int colourType, const Bytes& pixels,
                          const std::string& zlib) {
    const int channels = colourType == 6 ? 4 : 3;
    std::string header;
    putU32Big(header, static_cast<std::uint32_t>(width));
    putU32Big(header, static_cast<std::uint32_t>(height));
    header += {'\x08', static_cast<char>(colourType), '\0', '\0', '\0'};
    std::string data = zlib;
    if (data.empty()) {
        Bytes raw;
        for (int y = 0; y < height; ++y) {
            // Every PNG row is led by its filter type, and 0 leaves the row's bytes as they are.
            raw.push_back(0);
            const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width * channels;
            raw.insert(raw.end(), row, row + width * channels);
        }
        const Bytes compressed = stb::zlibCompress(raw);
        data.assign(compressed.begin(), compressed.end());
    }
    return std::string("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", data) + pngChunk("IEND", "");
}

}  // namespace zarn::test
