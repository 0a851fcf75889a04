/*
 * Builds in memory the bytes of an exported image file, a container item followed by the palette
 * file, and hands them to the PCX decoder. readExactly does the reading for both parts and turns a
 * short or failed read into an ImageError; sizes are checked against kMaxImageItemBytes before it
 * allocates. The caller loads the palette with readPaletteFile and passes it in, so one load can
 * serve many items.
 */
#include "ContainerImage.h"

#include "ResError.h"

namespace zarn {

namespace {

// Reads exactly count bytes at offset, or throws ImageError with `shortReason`. The vector has
// room for `room` more bytes.
std::vector<std::uint8_t> readExactly(InputFile& file, std::int64_t offset, std::int64_t count,
                                      const std::string& shortReason, std::size_t room = 0) {
    std::vector<std::uint8_t> bytes;
    try {
        // Subtracting keeps the test free of overflow, and an offset past the end makes the right
        // side negative, which refuses even a count of 0.
        if (offset < 0 || count > file.size() - offset) throw ImageError(shortReason);
        bytes.reserve(static_cast<std::size_t>(count) + room);
        bytes.resize(static_cast<std::size_t>(count));
        if (file.readAt(offset, bytes.data(), bytes.size()) != bytes.size())
            throw ImageError(shortReason);
    } catch (const ResError& e) {
        throw ImageError(e.what());
    }
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> readPaletteFile(const std::string& path, FileSystem& fs) {
    try {
        const auto file = fs.openRead(path);
        const std::int64_t size = file->size();
        if (size > kMaxImageItemBytes)
            throw ImageError("the palette file \"" + path + "\" is larger than " +
                             std::to_string(kMaxImageItemBytes) + " bytes");
        return readExactly(*file, 0, size, "cannot read the palette file \"" + path + "\"");
    } catch (const ResError& e) {
        throw ImageError(e.what());
    }
}

std::vector<std::uint8_t> containerItemFile(InputFile& container, std::int32_t position,
                                            std::int32_t size,
                                            const std::vector<std::uint8_t>& palette) {
    // Negative sizes end here too, before the cast to std::size_t below would turn them into huge
    // values.
    if (size <= 1) throw ImageError("an item of " + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
                         " holds no image");
    requireHeaderInItem(static_cast<std::size_t>(size));
    if (size > kMaxImageItemBytes)
        throw ImageError("the item's " + std::to_string(size) + " bytes are more than the " +
                         std::to_string(kMaxImageItemBytes) + " read for an image");
    // The item as the export writes it: its bytes, then the palette file.
    std::vector<std::uint8_t> file = readExactly(
        container, position, size, "the item runs past the end of the container", palette.size());
    // Fits the room reserved in readExactly, so the item's bytes are not moved.
    file.insert(file.end(), palette.begin(), palette.end());
    return file;
}

RgbImage decodeContainerItem(InputFile& container, std::int32_t position, std::int32_t size,
                             const std::vector<std::uint8_t>& palette, const ImageLimits& limits) {
    return decodePcx(containerItemFile(container, position, size, palette), limits);
}

}  // namespace zarn
