#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "PcxImage.h"

namespace zarn {

// Taking a picture back from an image editor into an image container.
//
// Whatever the editor saved (PCX of any common kind and palette order, PNG, BMP, GIF), each
// pixel is mapped by its colour to the game's palette:
// - a colour the palette holds becomes its index. Where the palette holds it at several
//   indices, a pixel that kept its colour keeps the original item's index; otherwise an 8-bit
//   PCX's own index is kept when it names that colour in the game's palette, else the lowest
//   index of the colour is taken;
// - a colour the palette lacks is refused, naming the colour and the first pixel (left to
//   right, top to bottom) that has it, unless `nearest` maps it to the nearest palette colour
//   (the least sum of squared red, green and blue differences; the lowest index on a tie);
// - alpha: the game's pictures have no transparency, so every pixel must be opaque (alpha 255);
//   a pixel that is transparent or partly transparent is refused with its place, since no
//   palette colour could stand for what the editor shows there.
// A picture whose pixels equal the original item's keeps the original item's bytes; any other
// is encoded as the game's PCX (8-bit, one plane, version 5, run-length encoded), its header
// fields taken from the original item where they still apply.
struct PictureImportOptions {
    bool nearest = false;  // map colours the palette lacks to the nearest palette colour
    ImageLimits limits{};  // checked before the file or the original item is decoded
};

struct ImportedPicture {
    std::vector<std::uint8_t> itemBytes;  // the item as the container stores it (no palette tail)
    bool keptOriginal = false;            // pixels equal the original's: itemBytes are the original's
    int width = 0, height = 0;            // the new picture
    int originalWidth = 0, originalHeight = 0;  // 0 when the original item is no picture
    std::int64_t nearestPixels = 0;       // pixels mapped to a nearest colour (only with nearest)
    std::string fileType;                 // "8-bit PCX", "24-bit PCX", "4-plane PCX", "PNG", "BMP", "GIF"
};

// fileBytes: the whole file an editor wrote (its type told by its content); palette: the 768
// RGB bytes of the game's palette (the 769-byte palette file, 0x0C first, is taken too);
// originalItem: the item's bytes in the container (0 or 1 byte, or bytes that do not decode:
// no original picture). Throws ImageError whose what() starts with the file type:
// "24-bit PCX: colour #12AB34 at (5, 7) is not in the game's palette". Throws
// std::invalid_argument for a palette of another size.
ImportedPicture importPicture(std::span<const std::uint8_t> fileBytes,
                              std::span<const std::uint8_t> palette,
                              std::span<const std::uint8_t> originalItem,
                              const PictureImportOptions& options = {});

// Any supported file as RGB (alpha dropped), for previews. Throws ImageError as importPicture.
RgbImage decodePicture(std::span<const std::uint8_t> fileBytes, const ImageLimits& limits = {});

// An item as an indexed PNG (8 bits a pixel, PLTE = the game's palette, 768 RGB bytes or the
// palette file): pixel for pixel the .pcx export's picture. Importing the PNG unchanged gives
// the item's bytes back. Throws ImageError when the item does not decode.
std::vector<std::uint8_t> itemAsPng(std::span<const std::uint8_t> item,
                                    std::span<const std::uint8_t> palette);

}  // namespace zarn
