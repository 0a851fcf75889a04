#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zarn {

// Why an image does not decode. what() is one sentence for the user, without a full stop.
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The PCX files this program reads are the ones the export writes for an image container: the
// item's bytes (a 128-byte header and the pixel data), then the palette file (0x0C and 256 RGB
// triples). So only 8-bit, one-plane, version-5 images with the 256-colour palette at the end
// are decoded, run-length encoded or stored plain. Every other variant (1, 2 or 4 bits, several
// planes, 24-bit colour, the older versions without the palette tail) takes its colours from
// somewhere other than the appended palette, so the game cannot use it; it is refused with the
// reason.
inline constexpr std::size_t kPcxHeaderSize = 128;
inline constexpr std::size_t kPcxPaletteTailSize = 769;  // 0x0C, then 768 bytes
inline constexpr std::uint8_t kPcxPaletteMarker = 0x0C;

struct PcxHeader {
    int version = 0;
    int encoding = 0;  // 0 plain, 1 run-length encoded
    int bitsPerPixel = 0;
    int planes = 0;
    int width = 0;         // pixels, from the window's corners
    int height = 0;        // rows
    int bytesPerLine = 0;  // per row and plane, padding included
};

// How much a decode may cost. A header may claim 65535 x 65535 pixels; the decoder refuses
// before allocating when the image is larger than this or larger than its data can hold.
struct ImageLimits {
    std::int64_t maxPixels = 16 * 1024 * 1024;
};

// 8-bit RGB triples, rows top to bottom, no padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Reads a PCX file kept in memory row by row. The constructor checks the header, the palette
// tail and that the data can hold the rows the header claims; readRow() decodes one row at a
// time, so nothing is held but one line. A run may cross the end of a row (as many encoders
// write them); the padding bytes at the end of each row are dropped.
class PcxReader {
public:
    explicit PcxReader(std::span<const std::uint8_t> file, const ImageLimits& limits = {});

    const PcxHeader& header() const { return header_; }
    // Red, green and blue of each palette index.
    const std::array<std::uint8_t, 768>& palette() const { return palette_; }
    // Fills `indices` (header().width bytes) with the palette indices of the next row.
    // Throws ImageError when the data ends before the row does.
    void readRow(std::uint8_t* indices);

private:
    std::uint8_t nextByte();

    PcxHeader header_;
    std::array<std::uint8_t, 768> palette_{};
    std::span<const std::uint8_t> data_;  // between the header and the palette tail
    std::size_t next_ = 0;
    std::uint8_t runValue_ = 0;
    int runLeft_ = 0;  // bytes of a run that carry over into the next row
    std::vector<std::uint8_t> line_;
    int rowsRead_ = 0;
};

// Throws ImageError when an item of itemSize bytes cannot hold the 128-byte header. Appended to
// such an item, the palette would be read as the rest of the header, and the reason would be
// about the palette's bytes instead of the item's.
void requireHeaderInItem(std::size_t itemSize);

// The whole image as RGB. Throws ImageError.
RgbImage decodePcx(std::span<const std::uint8_t> file, const ImageLimits& limits = {});

// An item of an image container exactly as the export writes it: the item's bytes followed by
// the whole palette file.
RgbImage decodePcxItem(std::span<const std::uint8_t> item, std::span<const std::uint8_t> palette,
                       const ImageLimits& limits = {});

// A .pcx file on disk, at most kMaxImageFileBytes long: larger than any image the decoder takes
// (restext pack refuses larger files by their size, unread). Throws ImageError, also when it
// cannot be read.
inline constexpr std::int64_t kMaxImageFileBytes = 64 * 1024 * 1024;
RgbImage decodePcxFile(const std::string& path, const ImageLimits& limits = {});

}  // namespace zarn
