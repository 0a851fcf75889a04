// The image decode path on arbitrary bytes, as the window takes it: an item read from the held
// container, the palette file appended, the PCX decoded. Checks more than survival: the same
// bytes decode alike whether given whole or as item and palette, a decoded image has the size
// its header gives, and its memory stays within what the bytes can hold.
#include <cstdint>
#include <string>
#include <vector>

#include "ContainerImage.h"
#include "FuzzChecks.h"
#include "PcxImage.h"

namespace {

struct Outcome {
    bool decoded = false;
    std::string error;
    zarn::RgbImage image;
    bool operator==(const Outcome& o) const {
        return decoded == o.decoded && error == o.error && image.width == o.image.width &&
               image.height == o.image.height && image.rgb == o.image.rgb;
    }
};

template <typename Decode>
Outcome outcomeOf(Decode decode) {
    Outcome outcome;
    try {
        outcome.image = decode();
        outcome.decoded = true;
    } catch (const zarn::ImageError& e) {
        outcome.error = e.what();
        FUZZ_CHECK(!outcome.error.empty());
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A pixel limit that keeps every decode far below libFuzzer's malloc limit.
    const zarn::ImageLimits limits{1 << 20};
    const std::span<const std::uint8_t> file(data, size);

    const Outcome whole = outcomeOf([&] { return zarn::decodePcx(file, limits); });
    if (whole.decoded) {
        zarn::PcxReader reader(file, limits);
        const zarn::RgbImage& image = whole.image;
        FUZZ_CHECK(image.width == reader.header().width);
        FUZZ_CHECK(image.height == reader.header().height);
        FUZZ_CHECK(image.rgb.size() == std::size_t(image.width) * image.height * 3);
        FUZZ_CHECK(std::int64_t{image.width} * image.height <= limits.maxPixels);
        // Memory follows the bytes: a run packs at most 63 bytes into two.
        FUZZ_CHECK(image.rgb.size() <= 3 * 63 * size);
    }

    // The same bytes as an item of a container in memory and a palette file: the last 769
    // bytes (or fewer) are the palette, the rest the item.
    const std::size_t paletteSize = size < 769 ? size : 769;
    const std::size_t itemSize = size - paletteSize;
    zarn::test::MemoryFileSystem fs;
    fs.put("/c/palette.bin",
           std::string(reinterpret_cast<const char*>(data) + itemSize, paletteSize));
    fs.put("/c/gamepic.res",
           zarn::test::containerBytes(2, 14, {0, static_cast<std::int32_t>(itemSize)},
                                      std::string(reinterpret_cast<const char*>(data), itemSize)));
    const std::vector<std::uint8_t> palette = zarn::readPaletteFile("/c/palette.bin", fs);
    FUZZ_CHECK(palette.size() == paletteSize);
    const auto container = fs.openRead("/c/gamepic.res");
    const Outcome viaContainer = outcomeOf([&] {
        return zarn::decodeContainerItem(*container, 14, static_cast<std::int32_t>(itemSize),
                                         palette, limits);
    });
    // Items too short for the PCX header are refused before decoding (the palette would be
    // read as the header); all others decode exactly as the whole file does.
    if (itemSize >= zarn::kPcxHeaderSize)
        FUZZ_CHECK(viaContainer == whole);
    else
        FUZZ_CHECK(!viaContainer.decoded);
    return 0;
}
