// Every common kind of PCX an image editor writes. The game's own kind (8 bits, one plane, the
// 256-colour palette at the end) goes through PcxReader, as the export's decode does; the
// others (24-bit, 4-plane RGBA, 1 to 4 bits with the header's 16 colours) are read here.
#include <algorithm>
#include <array>
#include <cstring>

#include "AnyPicture.h"

namespace zarn {

namespace {

// The count sits in the low 6 bits of a code byte, so one run gives at most 63 bytes.
constexpr std::int64_t kMaxRunLength = 63;
constexpr std::size_t kHeaderPaletteAt = 16;  // 16 RGB triples

// Low byte first and no bounds check: the caller needs at + 1 inside the span. decodeAnyPcx makes
// sure of the whole header before any field is read this way.
int u16At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}

// Runs before the kind is known to be readable, so it must give a text for any pair of header
// bytes: 3 bits in 2 planes becomes "3-bit 2-plane PCX".
std::string typeName(int bitsPerPixel, int planes) {
    if (bitsPerPixel == 8 && planes == 1) return "8-bit PCX";
    if (bitsPerPixel == 8 && planes == 3) return "24-bit PCX";
    if (bitsPerPixel == 8 && planes == 4) return "4-plane PCX";
    if (planes == 1) return std::to_string(bitsPerPixel) + "-bit PCX";
    return std::to_string(bitsPerPixel) + "-bit " + std::to_string(planes) + "-plane PCX";
}

// Reads the rows into indices first, then looks each one up in the file's palette to fill rgba.
// This is the one PCX path that fills indices; decodeOtherKinds leaves them empty.
AnyPicture decodeGameKind(std::span<const std::uint8_t> file, const ImageLimits& limits) {
    PcxReader reader(file, limits);
    AnyPicture picture;
    picture.width = reader.header().width;
    picture.height = reader.header().height;
    const std::size_t pixels = std::size_t(picture.width) * std::size_t(picture.height);
    picture.indices.resize(pixels);
    for (int y = 0; y < picture.height; ++y)
        reader.readRow(picture.indices.data() + std::size_t(y) * std::size_t(picture.width));
    picture.rgba.resize(pixels * 4);
    const auto& palette = reader.palette();
    std::uint8_t* out = picture.rgba.data();
    for (const std::uint8_t index : picture.indices) {
        std::memcpy(out, palette.data() + index * 3, 3);
        out[3] = 255;
        out += 4;
    }
    return picture;
}

// Decodes the run-length or plain stream into scan lines: `lineBytes` bytes a row (all
// planes), runs may cross row ends.
class ScanLines {
public:
    ScanLines(std::span<const std::uint8_t> data, bool encoded, std::size_t lineBytes, int height)
        : data_(data), encoded_(encoded), line_(lineBytes), height_(height) {}

    // The returned line is the object's own buffer, overwritten by the following call. runLeft_
    // and runValue_ outlive the call, which lets a run cross rows: with 4-byte lines, a run of 6
    // fills the first row and leaves 2 bytes for the second.
    const std::vector<std::uint8_t>& next() {
        std::size_t filled = 0;
        while (filled < line_.size()) {
            if (runLeft_ == 0) {
                const std::uint8_t code = nextByte();
                // 0xC5 0x11 stands for five bytes of 0x11. A literal of 0xC0 or above has to be
                // stored as a run of one, since its top bits mark a code. A count of 0 uses up its
                // value byte and adds nothing. In a plain stream each byte is a literal.
                if (encoded_ && (code & 0xC0) == 0xC0) {
                    runLeft_ = code & 0x3F;
                    runValue_ = nextByte();
                    continue;
                }
                line_[filled++] = code;
                continue;
            }
            const std::size_t take = std::min(runLeft_, line_.size() - filled);
            std::memset(line_.data() + filled, runValue_, take);
            filled += take;
            runLeft_ -= take;
        }
        ++row_;
        return line_;
    }

private:
    std::uint8_t nextByte() {
        if (next_ >= data_.size())
            throw ImageError("the image data ends in row " + std::to_string(row_ + 1) + " of " +
                             std::to_string(height_));
        return data_[next_++];
    }

    std::span<const std::uint8_t> data_;
    bool encoded_;
    std::vector<std::uint8_t> line_;
    int height_;
    std::size_t next_ = 0;
    std::size_t runLeft_ = 0;
    std::uint8_t runValue_ = 0;
    int row_ = 0;
};

// The 16 colours of the header; a one-bit picture of one plane is black and white whatever
// the header says (older writers leave those bytes empty, and readers ignore them).
std::array<std::uint8_t, 48> headerPalette(std::span<const std::uint8_t> file, int bitsPerPixel,
                                           int planes) {
    std::array<std::uint8_t, 48> palette{};
    if (bitsPerPixel == 1 && planes == 1) {
        std::fill(palette.begin() + 3, palette.begin() + 6, std::uint8_t{255});
        return palette;
    }
    std::copy_n(file.begin() + kHeaderPaletteAt, palette.size(), palette.begin());
    return palette;
}

AnyPicture decodeOtherKinds(std::span<const std::uint8_t> file, const ImageLimits& limits,
                            int bitsPerPixel, int planes) {
    const bool trueColour = bitsPerPixel == 8 && (planes == 3 || planes == 4);
    // Each of these kinds gives an index of at most 4 bits, so 15 is the largest, and its palette
    // bytes 45 to 47 are the last of the 48.
    const bool fewColours =
        (bitsPerPixel == 1 && planes >= 1 && planes <= 4) ||
        ((bitsPerPixel == 2 || bitsPerPixel == 4) && planes == 1);
    if (!trueColour && !fewColours)
        throw ImageError(std::to_string(bitsPerPixel) + " bits per pixel in " +
                         std::to_string(planes) + " plane(s) is not a PCX kind this program reads");
    const int encoding = file[2];
    if (encoding > 1) throw ImageError("unknown PCX encoding " + std::to_string(encoding));
    const int xMin = u16At(file, 4), yMin = u16At(file, 6);
    const int xMax = u16At(file, 8), yMax = u16At(file, 10);
    if (xMax < xMin || yMax < yMin)
        throw ImageError("the header's window is empty (" + std::to_string(xMin) + "," +
                         std::to_string(yMin) + " to " + std::to_string(xMax) + "," +
                         std::to_string(yMax) + ")");
    // Both corners belong to the window: 0 to 319 is 320 pixels.
    const int width = xMax - xMin + 1;
    const int height = yMax - yMin + 1;
    const int bytesPerLine = u16At(file, 66);
    // The field counts the bytes of one plane. Comparing bits avoids rounding: 10 one-bit pixels
    // fail with 1 byte and pass with 2. As width is at least 1, passing also means lineBytes is
    // not 0 when it divides below.
    if (std::int64_t{bytesPerLine} * 8 < std::int64_t{width} * bitsPerPixel)
        throw ImageError("the header gives " + std::to_string(bytesPerLine) +
                         " bytes per line for " + std::to_string(width) + " pixels");
    const std::int64_t pixels = std::int64_t{width} * height;
    if (pixels > limits.maxPixels)
        throw ImageError(std::to_string(width) + " x " + std::to_string(height) +
                         " pixels is more than the " + std::to_string(limits.maxPixels) +
                         " pixels an image may have here");
    const std::span<const std::uint8_t> data = file.subspan(kPcxHeaderSize);
    const std::size_t lineBytes = std::size_t(bytesPerLine) * std::size_t(planes);
    // An upper bound on the rows the data could give, checked before rgba is allocated for a size
    // only the header claims. 100 run-length bytes with 320-byte lines give 100 * 63 / 320 = 19
    // rows at most. Data that passes may still run out, and then nextByte throws.
    const std::int64_t perByte = encoding == 1 ? kMaxRunLength : 1;
    const std::int64_t capacityRows =
        static_cast<std::int64_t>(data.size()) * perByte / static_cast<std::int64_t>(lineBytes);
    if (capacityRows < height)
        throw ImageError("the header claims " + std::to_string(height) + " rows of " +
                         std::to_string(lineBytes) + " bytes, but its " +
                         std::to_string(data.size()) + " bytes of data hold at most " +
                         std::to_string(capacityRows));

    AnyPicture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(static_cast<std::size_t>(pixels) * 4);
    const auto palette = headerPalette(file, bitsPerPixel, planes);
    ScanLines lines(data, encoding == 1, lineBytes, height);
    std::uint8_t* out = picture.rgba.data();
    for (int y = 0; y < height; ++y) {
        const std::vector<std::uint8_t>& line = lines.next();
        for (int x = 0; x < width; ++x, out += 4) {
            if (trueColour) {
                // A row holds its planes one after another, bytesPerLine apart: with 320, pixel 5
                // comes from bytes 5, 325 and 645. Bytes past width in each plane are padding and
                // are skipped.
                for (int c = 0; c < planes; ++c) out[c] = line[std::size_t(c) * bytesPerLine + x];
                if (planes == 3) out[3] = 255;
                continue;
            }
            // Bits of each plane, most significant first; plane k gives bit k of the index.
            int index = 0;
            const int bitAt = x * bitsPerPixel;
            for (int p = 0; p < planes; ++p) {
                const std::uint8_t byte = line[std::size_t(p) * bytesPerLine + bitAt / 8];
                // For 4 bits and x = 3, bitAt is 12, so byte 1 with shift 0 gives its low half.
                // For 1 bit and x = 10, byte 1 is shifted by 5; bits set in planes 0 and 2 make
                // index 5.
                const int shift = 8 - bitsPerPixel - bitAt % 8;
                const int value = (byte >> shift) & ((1 << bitsPerPixel) - 1);
                index |= value << (p * bitsPerPixel);
            }
            std::memcpy(out, palette.data() + index * 3, 3);
            out[3] = 255;
        }
    }
    return picture;
}

}  // namespace

// The size check has to come first, as the header bytes are indexed unchecked afterwards. type
// starts as plain "PCX" and is refined once the two kind bytes are read, so the catch puts the
// best name known so far in front of an ImageError from either decoder.
AnyPicture decodeAnyPcx(std::span<const std::uint8_t> file, const ImageLimits& limits) {
    std::string type = "PCX";
    try {
        if (file.size() < kPcxHeaderSize)
            throw ImageError("only " + std::to_string(file.size()) +
                             " bytes: too short for the 128-byte PCX header");
        if (file[0] != 0x0A) throw ImageError("not a PCX image: it does not start with 0x0A");
        const int bitsPerPixel = file[3];
        const int planes = file[65];
        type = typeName(bitsPerPixel, planes);
        AnyPicture picture = bitsPerPixel == 8 && planes == 1
                                 ? decodeGameKind(file, limits)
                                 : decodeOtherKinds(file, limits, bitsPerPixel, planes);
        picture.fileType = type;
        return picture;
    } catch (const ImageError& e) {
        throw ImageError(type + ": " + e.what());
    }
}

}  // namespace zarn
