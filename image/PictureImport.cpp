/*
 * Converts pictures in both directions between image files and the container's items.
 * importPicture() decodes the file to RGBA, tries to decode the original item, chooses a palette
 * index for each pixel through PaletteColours, and returns either the original bytes or a new item
 * from encodeGamePcx(). itemAsPng() goes the other way and carries the indices over without
 * looking at colours. Both pass the palette through gamePalette() first, so the helpers can count
 * on 768 bytes without the marker.
 */
#include "PictureImport.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "AnyPicture.h"
#include "IndexedPng.h"
#include "PcxEncoder.h"

namespace zarn {

namespace {

using Colour = std::uint32_t;  // 0xRRGGBB

constexpr std::size_t kPaletteBytes = 768;

// The result is a view into the caller's bytes, which must outlive it. With 769 bytes the first
// must be the marker; any other first byte is refused like a wrong size.
std::span<const std::uint8_t> gamePalette(std::span<const std::uint8_t> palette) {
    if (palette.size() == kPaletteBytes) return palette;
    if (palette.size() == kPaletteBytes + 1 && palette[0] == kPcxPaletteMarker)
        return palette.subspan(1);
    throw std::invalid_argument("the game's palette has " + std::to_string(palette.size()) +
                                " bytes instead of 768 RGB bytes");
}

Colour colourAt(const std::uint8_t* rgb) {
    return (Colour{rgb[0]} << 16) | (Colour{rgb[1]} << 8) | rgb[2];
}

std::string colourText(Colour colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour));
    return text;
}

// Column and row, both from 0: pixel 2245 of a picture 320 wide is at (5, 7), since 2245 = 7 * 320
// + 5.
std::string placeText(std::size_t pixel, int width) {
    return "(" + std::to_string(pixel % std::size_t(width)) + ", " +
           std::to_string(pixel / std::size_t(width)) + ")";
}

// The original item's picture, when it has one.
struct OriginalPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
    // A view into the item the caller passed, not into the temporary copy with the palette tail,
    // so it is valid only while the caller keeps the item.
    std::span<const std::uint8_t> header;
};

std::vector<std::uint8_t> withPaletteTail(std::span<const std::uint8_t> item,
                                          std::span<const std::uint8_t> palette) {
    std::vector<std::uint8_t> file;
    file.reserve(item.size() + 1 + palette.size());
    file.insert(file.end(), item.begin(), item.end());
    file.push_back(kPcxPaletteMarker);
    file.insert(file.end(), palette.begin(), palette.end());
    return file;
}

// The palette indices of an item, as the export's decode reads it. Throws ImageError.
OriginalPicture decodeItemIndices(std::span<const std::uint8_t> item,
                                  std::span<const std::uint8_t> palette,
                                  const ImageLimits& limits) {
    requireHeaderInItem(item.size());
    const std::vector<std::uint8_t> file = withPaletteTail(item, palette);  // the reader reads it
    PcxReader reader(file, limits);
    OriginalPicture picture;
    picture.width = reader.header().width;
    picture.height = reader.header().height;
    picture.indices.resize(std::size_t(picture.width) * std::size_t(picture.height));
    for (int y = 0; y < picture.height; ++y)
        reader.readRow(picture.indices.data() + std::size_t(y) * std::size_t(picture.width));
    picture.header = item.first(kPcxHeaderSize);
    return picture;
}

// An item over the limits counts as no picture too, since the reader reports that as an ImageError
// like the rest; the import then goes on without an original.
std::optional<OriginalPicture> originalPicture(std::span<const std::uint8_t> item,
                                               std::span<const std::uint8_t> palette,
                                               const ImageLimits& limits) {
    if (item.size() <= 1) return std::nullopt;
    try {
        return decodeItemIndices(item, palette, limits);
    } catch (const ImageError&) {
        return std::nullopt;  // an item that is no picture: nothing to keep
    }
}

// Colours of the game's palette: the lowest index of each, and the nearest one of any colour.
class PaletteColours {
public:
    explicit PaletteColours(std::span<const std::uint8_t> palette) : palette_(palette) {
        // Counts down so that the lowest index is written last and wins: with black at 0 and 255,
        // 255 is stored first and then replaced by 0.
        for (int index = 255; index >= 0; --index) lowest_[colourOf(index)] = index;
    }

    Colour colourOf(int index) const { return colourAt(palette_.data() + index * 3); }

    std::optional<int> lowestIndexOf(Colour colour) const {
        const auto found = lowest_.find(colour);
        if (found == lowest_.end()) return std::nullopt;
        return found->second;
    }

    // Only the first request for a colour compares all 256 entries; the answer is kept in
    // nearest_, so repeated pixels cost one lookup.
    int nearestIndexOf(Colour colour) {
        const auto known = nearest_.find(colour);
        if (known != nearest_.end()) return known->second;
        const int r = int(colour >> 16), g = int((colour >> 8) & 0xFF), b = int(colour & 0xFF);
        int best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (int index = 0; index < 256; ++index) {
            const std::uint8_t* p = palette_.data() + index * 3;
            const int dr = r - p[0], dg = g - p[1], db = b - p[2];
            const int distance = dr * dr + dg * dg + db * db;
            // Strictly less, so the first of equally near entries stays. The largest distance, 3 *
            // 255 * 255 = 195075, fits in an int.
            if (distance < bestDistance) {
                best = index;
                bestDistance = distance;
            }
        }
        nearest_[colour] = best;
        return best;
    }

private:
    std::span<const std::uint8_t> palette_;
    std::unordered_map<Colour, int> lowest_;
    std::unordered_map<Colour, int> nearest_;
};

}  // namespace

// The palette is checked before the file is decoded, so a palette of the wrong size surfaces as
// std::invalid_argument even when the file is bad too.
ImportedPicture importPicture(std::span<const std::uint8_t> fileBytes,
                              std::span<const std::uint8_t> palette,
                              std::span<const std::uint8_t> originalItem,
                              const PictureImportOptions& options) {
    const std::span<const std::uint8_t> game = gamePalette(palette);
    const AnyPicture picture = decodeAnyPicture(fileBytes, options.limits);
    const std::string& type = picture.fileType;
    if (picture.width > kMaxPcxWidth)
        throw ImageError(type + ": " + std::to_string(picture.width) +
                         " pixels wide is more than the " + std::to_string(kMaxPcxWidth) +
                         " a PCX picture may be");
    if (picture.height > kMaxPcxHeight)
        throw ImageError(type + ": " + std::to_string(picture.height) +
                         " pixels high is more than the " + std::to_string(kMaxPcxHeight) +
                         " a PCX picture may be");

    ImportedPicture result;
    result.fileType = type;
    result.width = picture.width;
    result.height = picture.height;
    const std::optional<OriginalPicture> original =
        originalPicture(originalItem, game, options.limits);
    if (original) {
        result.originalWidth = original->width;
        result.originalHeight = original->height;
    }
    // Pixel for pixel only where the picture kept its size.
    const bool samePlaces = original && original->width == picture.width &&
                            original->height == picture.height;

    PaletteColours colours(game);
    const std::size_t pixels = std::size_t(picture.width) * std::size_t(picture.height);
    std::vector<std::uint8_t> indices(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* rgba = picture.rgba.data() + i * 4;
        if (rgba[3] != 255)
            throw ImageError(type + ": the pixel at " + placeText(i, picture.width) +
                             " is transparent (alpha " + std::to_string(rgba[3]) +
                             " of 255), and the game's pictures have no transparency; flatten "
                             "the picture onto a palette colour");
        Colour colour = colourAt(rgba);
        // The lowest index is only a starting choice; the checks at the end of the loop may swap
        // it for another index of the same colour.
        std::optional<int> index = colours.lowestIndexOf(colour);
        if (!index) {
            if (!options.nearest)
                throw ImageError(type + ": colour " + colourText(colour) + " at " +
                                 placeText(i, picture.width) + " is not in the game's palette");
            index = colours.nearestIndexOf(colour);
            // The palette's colour replaces the pixel's own so that the choice among equal entries
            // below also works for mapped pixels: if #010101 maps to black at index 0 and the
            // original has black at 255 in this place, 255 is kept.
            colour = colours.colourOf(*index);
            ++result.nearestPixels;
        }
        // Among the indices of one colour: the original's, then the file's own, then the lowest.
        if (samePlaces && colours.colourOf(original->indices[i]) == colour)
            index = original->indices[i];
        else if (!picture.indices.empty() && colours.colourOf(picture.indices[i]) == colour)
            index = picture.indices[i];
        indices[i] = static_cast<std::uint8_t>(*index);
    }

    // Indices are compared, not colours. The original bytes are returned because encoding equal
    // pixels again could still change them, for example in how runs are split or in the padding.
    if (samePlaces && indices == original->indices) {
        result.itemBytes.assign(originalItem.begin(), originalItem.end());
        result.keptOriginal = true;
        return result;
    }
    // An original of another size still serves as the model; without one the span is empty.
    result.itemBytes = encodeGamePcx(picture.width, picture.height, indices,
                                     original ? original->header : std::span<const std::uint8_t>{});
    return result;
}

// Uses no game palette, so a picture that importPicture() refuses for its colours or its alpha can
// still be shown.
RgbImage decodePicture(std::span<const std::uint8_t> fileBytes, const ImageLimits& limits) {
    const AnyPicture picture = decodeAnyPicture(fileBytes, limits);
    RgbImage image;
    image.width = picture.width;
    image.height = picture.height;
    const std::size_t pixels = std::size_t(picture.width) * std::size_t(picture.height);
    image.rgb.resize(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i)
        std::copy_n(picture.rgba.begin() + static_cast<std::ptrdiff_t>(i * 4), 3,
                    image.rgb.begin() + static_cast<std::ptrdiff_t>(i * 3));
    return image;
}

std::vector<std::uint8_t> itemAsPng(std::span<const std::uint8_t> item,
                                    std::span<const std::uint8_t> palette) {
    const std::span<const std::uint8_t> game = gamePalette(palette);
    // Calls the throwing decode rather than originalPicture(), since here an item that does not
    // decode is an error for the caller. The indices go to the PNG writer as they are, so a pixel
    // whose colour stands at several indices keeps its own.
    const OriginalPicture picture = decodeItemIndices(item, game, ImageLimits{});
    return writeIndexedPng(picture.width, picture.height, picture.indices, game);
}

}  // namespace zarn
