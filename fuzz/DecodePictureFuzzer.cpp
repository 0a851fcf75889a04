// Any picture file an editor might hand over, on arbitrary bytes: PCX of every kind, and PNG,
// BMP and GIF through stb_image. Checks more than survival: a decoded picture has the pixels
// its dimensions give, within the pixel limit, the preview's RGB is the picture less its alpha,
// and every refusal names the file type.
#include <cstdint>
#include <string>

#include "AnyPicture.h"
#include "FuzzChecks.h"
#include "PictureImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A pixel limit that keeps every decode far below libFuzzer's malloc limit.
    const zarn::ImageLimits limits{1 << 20};
    const std::span<const std::uint8_t> file(data, size);
    zarn::AnyPicture picture;
    try {
        picture = zarn::decodeAnyPicture(file, limits);
    } catch (const zarn::ImageError& e) {
        const std::string message = e.what();
        FUZZ_CHECK(message.find(": ") != std::string::npos);
        FUZZ_CHECK(message.back() != '.');
        // The preview's decode refuses alike.
        bool refused = false;
        try {
            zarn::decodePicture(file, limits);
        } catch (const zarn::ImageError& again) {
            refused = message == again.what();
        }
        FUZZ_CHECK(refused);
        return 0;
    }
    FUZZ_CHECK(!picture.fileType.empty());
    FUZZ_CHECK(picture.width > 0 && picture.height > 0);
    const std::size_t pixels = std::size_t(picture.width) * std::size_t(picture.height);
    FUZZ_CHECK(static_cast<std::int64_t>(pixels) <= limits.maxPixels);
    FUZZ_CHECK(picture.rgba.size() == pixels * 4);
    FUZZ_CHECK(picture.indices.empty() || picture.indices.size() == pixels);

    const zarn::RgbImage preview = zarn::decodePicture(file, limits);
    FUZZ_CHECK(preview.width == picture.width && preview.height == picture.height);
    for (std::size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) FUZZ_CHECK(preview.rgb[i * 3 + c] == picture.rgba[i * 4 + c]);
    return 0;
}
