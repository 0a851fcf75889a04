#include "AnyPicture.h"

#include <algorithm>
#include <cstdio>

#include "StbLibrary.h"

namespace zarn {

namespace {

bool startsWith(std::span<const std::uint8_t> file, std::string_view magic) {
    return file.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), file.begin(),
                      [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

std::string firstBytes(std::span<const std::uint8_t> file) {
    std::string text;
    for (std::size_t i = 0; i < std::min<std::size_t>(file.size(), 4); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", file[i]);
        text += (i == 0 ? "" : " ") + std::string(hex);
    }
    return text;
}

// The library's own reasons are terse ("Corrupt PNG"); a sentence around them names the file.
AnyPicture decodeWithLibrary(std::span<const std::uint8_t> file, const ImageLimits& limits,
                             const std::string& type) {
    stb::Info info;
    std::string reason;
    if (!stb::readInfo(file, info, reason)) {
        // Reading the header alone gives one reason for every fault ("not of any known type");
        // a decode within the header's few bytes gives the library's own reason.
        AnyPicture unused;
        stb::decodeRgba(file, file.size() * 2 + (std::size_t{1} << 20), info, unused.rgba,
                        reason);
        throw ImageError(type + ": it does not decode (" + reason + ")");
    }
    // The library takes a header of no rows or columns (a BMP may say height 0) as a picture.
    if (info.width <= 0 || info.height <= 0)
        throw ImageError(type + ": the picture has no pixels (" + std::to_string(info.width) +
                         " x " + std::to_string(info.height) + ")");
    const std::int64_t pixels = std::int64_t{info.width} * info.height;
    if (pixels > limits.maxPixels)
        throw ImageError(type + ": " + std::to_string(info.width) + " x " +
                         std::to_string(info.height) + " pixels is more than the " +
                         std::to_string(limits.maxPixels) + " pixels an image may have here");
    // Room for the decoded pixels in every form the library passes them through (16 bits a
    // channel, four channels, an interlaced pass) and for the compressed data it gathers;
    // anything larger is a file that inflates beyond what its header claims.
    const std::size_t cap =
        static_cast<std::size_t>(pixels) * 20 + file.size() * 2 + (std::size_t{1} << 20);
    AnyPicture picture;
    picture.fileType = type;
    if (!stb::decodeRgba(file, cap, info, picture.rgba, reason))
        throw ImageError(type + ": it does not decode (" + reason + ")");
    picture.width = info.width;
    picture.height = info.height;
    return picture;
}

std::uint32_t u32At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (std::uint32_t{bytes[at + 3]} << 24);
}

// The library reads uncompressed BMP files only; the run-length compressed ones (which
// ImageMagick writes for pictures of up to 256 colours) get a refusal that says what to do.
void refuseRunLengthBmp(std::span<const std::uint8_t> file) {
    if (file.size() < 34 || u32At(file, 14) < 40) return;  // the old header has no compression
    const std::uint32_t compression = u32At(file, 30);
    if (compression == 1 || compression == 2)
        throw ImageError(std::string("BMP: its pixels are run-length compressed (RLE") +
                         (compression == 1 ? "8" : "4") +
                         "), which is not read; save it uncompressed (ImageMagick: "
                         "-compress none)");
}

}  // namespace

AnyPicture decodeAnyPicture(std::span<const std::uint8_t> file, const ImageLimits& limits) {
    if (static_cast<std::int64_t>(file.size()) > kMaxImageFileBytes)
        throw ImageError("the file has " + std::to_string(file.size()) +
                         " bytes, more than the " + std::to_string(kMaxImageFileBytes) +
                         " a picture file may have");
    if (startsWith(file, "\x89PNG\r\n\x1A\n")) return decodeWithLibrary(file, limits, "PNG");
    if (startsWith(file, "GIF87a") || startsWith(file, "GIF89a"))
        return decodeWithLibrary(file, limits, "GIF");
    if (startsWith(file, "BM")) {
        refuseRunLengthBmp(file);
        return decodeWithLibrary(file, limits, "BMP");
    }
    if (startsWith(file, "\x0A")) return decodeAnyPcx(file, limits);
    if (startsWith(file, "\xFF\xD8\xFF"))
        throw ImageError("JPEG: not read, since it stores colours approximately and the game's "
                         "palette needs them exact; save the picture as PNG, PCX, BMP or GIF");
    if (file.empty()) throw ImageError("empty file: no picture in it");
    throw ImageError("unknown file type: it starts with " + firstBytes(file) +
                     ", which is no PCX, PNG, BMP or GIF file");
}

}  // namespace zarn
