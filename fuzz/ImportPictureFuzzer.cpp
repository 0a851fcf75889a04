// Taking a picture back into a container, on arbitrary bytes: the file is the input, the game's
// palette and the original item are fixed. Checks that an accepted picture becomes an item the
// game's decoder reads at the picture's size, that the original's bytes are kept only for the
// original's pixels, that what `nearest` takes is taken without it unless a colour is missing,
// and that the item written as PNG and imported again gives its bytes back.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzChecks.h"
#include "PcxFixtures.h"
#include "PictureImport.h"

namespace {

std::span<const std::uint8_t> spanOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Palette tail and item of an 8 x 4 picture that uses every other index.
const std::string kPaletteFile = zarn::test::colourfulPalette(5);
const std::string kPalette = kPaletteFile.substr(1);
const std::string kOriginal = [] {
    std::vector<std::uint8_t> indices(32);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>(i * 8);
    return zarn::test::pcxItem(8, 4, indices);
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    zarn::PictureImportOptions options;
    options.limits.maxPixels = 1 << 18;
    options.nearest = true;

    zarn::ImportedPicture nearest;
    try {
        nearest = zarn::importPicture(file, spanOf(kPalette), spanOf(kOriginal), options);
    } catch (const zarn::ImageError&) {
        return 0;
    }
    FUZZ_CHECK(nearest.originalWidth == 8 && nearest.originalHeight == 4);
    const zarn::RgbImage item =
        zarn::decodePcxItem(nearest.itemBytes, spanOf(kPaletteFile), options.limits);
    FUZZ_CHECK(item.width == nearest.width && item.height == nearest.height);
    if (nearest.keptOriginal)
        FUZZ_CHECK(std::string(nearest.itemBytes.begin(), nearest.itemBytes.end()) == kOriginal);

    // Without nearest: the same result, or a refusal of a colour the palette lacks.
    options.nearest = false;
    try {
        const zarn::ImportedPicture exact =
            zarn::importPicture(file, spanOf(kPalette), spanOf(kOriginal), options);
        FUZZ_CHECK(nearest.nearestPixels == 0);
        FUZZ_CHECK(exact.itemBytes == nearest.itemBytes);
    } catch (const zarn::ImageError& e) {
        FUZZ_CHECK(nearest.nearestPixels > 0);
        FUZZ_CHECK(std::string(e.what()).find("is not in the game's palette") !=
                   std::string::npos);
    }

    // The new item as PNG comes back as itself.
    const std::vector<std::uint8_t> png = zarn::itemAsPng(nearest.itemBytes, spanOf(kPalette));
    const zarn::ImportedPicture again =
        zarn::importPicture(png, spanOf(kPalette), nearest.itemBytes, options);
    FUZZ_CHECK(again.keptOriginal);
    FUZZ_CHECK(again.itemBytes == nearest.itemBytes);
    return 0;
}
