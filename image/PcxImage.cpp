/*
 * Decodes 8-bit PCX bytes into palette indices or RGB triples. PcxReader checks the header, the
 * palette tail and the claimed size in its constructor, then unpacks one row per readRow() call,
 * carrying its place in the data and an unfinished run from call to call. decodePcx() drives it
 * over the whole picture and looks up the colours; the item and file variants gather the bytes and
 * pass them on. The reader keeps only a view of the caller's bytes, so they must outlive it.
 */
#include "PcxImage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ResError.h"

namespace zarn {

namespace {

// Each run of the encoding packs at most 63 bytes into two.
constexpr std::int64_t kMaxRunLength = 63;

// Little-endian: bytes 0x3F 0x01 give 0x3F | 0x100 = 319. Nothing is checked here, so the caller
// must know that at + 1 is inside `bytes`.
int u16At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}

std::string hexByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

void requireHeaderIn(std::size_t size) {
    if (size < kPcxHeaderSize)
        throw ImageError("only " + std::to_string(size) +
                         " bytes: too short for the 128-byte PCX header");
}

// The length check comes first because the fixed offsets below, up to byte 67, are read without
// further checks. A header that is returned has a width and height of at least 1 and a line no
// shorter than the width; the constructor's division and readRow()'s copy depend on that.
PcxHeader readHeader(std::span<const std::uint8_t> file) {
    requireHeaderIn(file.size());
    if (file[0] != 0x0A)
        throw ImageError("not a PCX image: it starts with " + hexByte(file[0]) +
                         " instead of 0x0A");
    PcxHeader h;
    h.version = file[1];
    h.encoding = file[2];
    h.bitsPerPixel = file[3];
    const int xMin = u16At(file, 4), yMin = u16At(file, 6);
    const int xMax = u16At(file, 8), yMax = u16At(file, 10);
    h.planes = file[65];
    h.bytesPerLine = u16At(file, 66);
    if (h.bitsPerPixel != 8 || h.planes != 1)
        throw ImageError(std::to_string(h.bitsPerPixel) + "-bit PCX with " +
                         std::to_string(h.planes) +
                         " plane(s) is not supported: only 8-bit images with one plane use "
                         "the appended palette");
    if (h.version != 5)
        throw ImageError("PCX version " + std::to_string(h.version) +
                         " is not supported: only version 5 has the 256-colour palette at the "
                         "end");
    if (h.encoding > 1) throw ImageError("unknown PCX encoding " + std::to_string(h.encoding));
    if (xMax < xMin || yMax < yMin)
        throw ImageError("the header's window is empty (" + std::to_string(xMin) + "," +
                         std::to_string(yMin) + " to " + std::to_string(xMax) + "," +
                         std::to_string(yMax) + ")");
    // Both corners belong to the window, so xMin 0 and xMax 319 make 320 pixels. The full span 0
    // to 65535 makes 65536, one more than a 16-bit line length can hold, and fails the check
    // below.
    h.width = xMax - xMin + 1;
    h.height = yMax - yMin + 1;
    if (h.bytesPerLine < h.width)
        throw ImageError("the header gives " + std::to_string(h.bytesPerLine) +
                         " bytes per line for " + std::to_string(h.width) + " pixels");
    return h;
}

}  // namespace

PcxReader::PcxReader(std::span<const std::uint8_t> file, const ImageLimits& limits)
    : header_(readHeader(file)) {
    // At least 128 + 769 = 897 bytes, so that neither subtraction below wraps around.
    if (file.size() < kPcxHeaderSize + kPcxPaletteTailSize)
        throw ImageError("no 256-colour palette at the end: the file has only " +
                         std::to_string(file.size()) + " bytes");
    const std::size_t tail = file.size() - kPcxPaletteTailSize;
    if (file[tail] != kPcxPaletteMarker)
        throw ImageError("no 256-colour palette at the end: " + hexByte(file[tail]) +
                         " stands where 0x0C should");
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(tail) + 1, palette_.size(),
                palette_.begin());
    data_ = file.subspan(kPcxHeaderSize, tail - kPcxHeaderSize);

    const std::int64_t pixels = std::int64_t{header_.width} * header_.height;
    if (pixels > limits.maxPixels)
        throw ImageError(std::to_string(header_.width) + " x " + std::to_string(header_.height) +
                         " pixels is more than the " + std::to_string(limits.maxPixels) +
                         " pixels an image may have here");
    // The check that bounds memory by the bytes at hand: the rows the data can hold at most.
    const std::int64_t perByte = header_.encoding == 1 ? kMaxRunLength : 1;
    // An upper bound, as if each encoded byte alone gave 63: 10 bytes with 320-byte lines give 630
    // / 320 = 1 row. Passing it does not prove the data complete, so nextByte() still checks each
    // read.
    const std::int64_t capacityRows =
        static_cast<std::int64_t>(data_.size()) * perByte / header_.bytesPerLine;
    if (capacityRows < header_.height)
        throw ImageError("the header claims " + std::to_string(header_.height) + " rows of " +
                         std::to_string(header_.bytesPerLine) + " bytes, but its " +
                         std::to_string(data_.size()) + " bytes of data hold at most " +
                         std::to_string(capacityRows));
    line_.resize(static_cast<std::size_t>(header_.bytesPerLine));
}

std::uint8_t PcxReader::nextByte() {
    if (next_ >= data_.size())
        throw ImageError("the image data ends in row " + std::to_string(rowsRead_ + 1) + " of " +
                         std::to_string(header_.height));
    return data_[next_++];
}

// A row that throws is not counted and leaves `indices` untouched, but the bytes it used stay
// consumed, so it cannot be read again.
void PcxReader::readRow(std::uint8_t* indices) {
    if (rowsRead_ >= header_.height) throw ImageError("no row left to read");
    std::size_t filled = 0;
    const std::size_t length = line_.size();
    while (filled < length) {
        if (runLeft_ == 0) {
            const std::uint8_t code = nextByte();
            // With both top bits set the byte is a count and the next one the value: 0xC5 0x07
            // stands for five bytes of 7. A single pixel of 0xC0 or more therefore arrives as a
            // run of one, such as 0xC1 0xC8.
            if (header_.encoding == 1 && (code & 0xC0) == 0xC0) {
                runLeft_ = code & 0x3F;
                runValue_ = nextByte();
                continue;  // a run of length 0 adds nothing
            }
            line_[filled++] = code;
            continue;
        }
        // A run is cut at the line's end: with 318 of 320 bytes filled, a run of 5 gives 2 here
        // and leaves 3 in runLeft_ to start the next row.
        const std::size_t take =
            std::min<std::size_t>(static_cast<std::size_t>(runLeft_), length - filled);
        std::memset(line_.data() + filled, runValue_, take);
        filled += take;
        runLeft_ -= static_cast<int>(take);
    }
    std::copy_n(line_.begin(), header_.width, indices);
    ++rowsRead_;
}

RgbImage decodePcx(std::span<const std::uint8_t> file, const ImageLimits& limits) {
    PcxReader reader(file, limits);
    const PcxHeader& h = reader.header();
    RgbImage image;
    image.width = h.width;
    image.height = h.height;
    image.rgb.resize(static_cast<std::size_t>(h.width) * h.height * 3);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(h.width));
    const auto& palette = reader.palette();
    std::uint8_t* out = image.rgb.data();
    for (int y = 0; y < h.height; ++y) {
        reader.readRow(row.data());
        for (const std::uint8_t index : row) {
            // An index is one byte, so the offset is at most 255 * 3 = 765 and the triple ends
            // inside the 768 bytes.
            std::memcpy(out, palette.data() + index * 3, 3);
            out += 3;
        }
    }
    return image;
}

void requireHeaderInItem(std::size_t itemSize) { requireHeaderIn(itemSize); }

RgbImage decodePcxItem(std::span<const std::uint8_t> item, std::span<const std::uint8_t> palette,
                       const ImageLimits& limits) {
    requireHeaderInItem(item.size());
    std::vector<std::uint8_t> file;
    file.reserve(item.size() + palette.size());
    file.insert(file.end(), item.begin(), item.end());
    file.insert(file.end(), palette.begin(), palette.end());
    return decodePcx(file, limits);
}

RgbImage decodePcxFile(const std::string& path, const ImageLimits& limits) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                             std::fclose);
    if (!in) throw ImageError("cannot open \"" + path + "\": " + errnoReasonText(errno));
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, in.get())) > 0) {
        // Tested before the block is appended, so the buffer does not grow past the limit however
        // long the input is.
        if (static_cast<std::int64_t>(bytes.size() + got) > kMaxImageFileBytes)
            throw ImageError("\"" + path + "\" is larger than " +
                             std::to_string(kMaxImageFileBytes) + " bytes");
        bytes.insert(bytes.end(), block, block + got);
    }
    // fread() returns 0 at the end and on an error alike; without this a partly read file would be
    // decoded as if it were whole.
    if (std::ferror(in.get())) throw ImageError("cannot read \"" + path + "\"");
    return decodePcx(bytes, limits);
}

}  // namespace zarn
