// Pictures taken back from image editors: every file kind mapped to the game's palette, the
// original item's bytes kept where nothing changed, refusals that name the file type, and
// items written as indexed PNG.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AnyPicture.h"
#include "Fixtures.h"
#include "PcxFixtures.h"
#include "PictureFiles.h"
#include "PictureImport.h"
#include "StbLibrary.h"

namespace zarn {
namespace {

using test::Bytes;
using test::spanOf;

// The game's palette of these tests: every colour distinct (red is the index, green 255 less
// it), except that index 200 repeats index 10's colour and index 201 is #12AB35, one step from
// #12AB34, which the palette lacks.
std::string gamePalette() {
    std::string rgb;
    for (int i = 0; i < 256; ++i) {
        rgb.push_back(static_cast<char>(i));
        rgb.push_back(static_cast<char>(255 - i));
        rgb.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    }
    rgb.replace(200 * 3, 3, rgb.substr(10 * 3, 3));
    rgb.replace(201 * 3, 3, "\x12\xAB\x35");
    return rgb;
}

const std::string kPalette = gamePalette();
const std::string kPaletteFile = '\x0C' + kPalette;  // as palette.bin and the export hold it

Bytes colourOf(int index) {
    return {static_cast<std::uint8_t>(kPalette[index * 3]),
            static_cast<std::uint8_t>(kPalette[index * 3 + 1]),
            static_cast<std::uint8_t>(kPalette[index * 3 + 2])};
}

constexpr int kWidth = 13, kHeight = 6;

// A 13 x 6 picture with runs, indices of 0xC0 and above, and both indices of the repeated
// colour: 200 at (2, 3) and (7, 4), 10 at (4, 3).
Bytes pictureIndices() {
    Bytes indices(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            int value = (x * 23 + y * 41) % 256;
            if (value == 10 || value == 200) value = 199;
            indices[y * kWidth + x] = static_cast<std::uint8_t>(y == 0 && x < 6 ? 0xC5 : value);
        }
    indices[3 * kWidth + 2] = 200;
    indices[4 * kWidth + 7] = 200;
    indices[3 * kWidth + 4] = 10;
    return indices;
}

std::string itemOf(const Bytes& indices, test::PcxPacking packing = test::PcxPacking::RowByRow) {
    return test::pcxItem(kWidth, kHeight, indices, packing);
}

std::string textOf(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

Bytes rgbOf(const Bytes& indices) {
    Bytes rgb;
    for (const std::uint8_t index : indices) {
        const Bytes colour = colourOf(index);
        rgb.insert(rgb.end(), colour.begin(), colour.end());
    }
    return rgb;
}

Bytes withAlpha(const Bytes& rgb) {
    Bytes rgba;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgba.insert(rgba.end(), rgb.begin() + i, rgb.begin() + i + 3);
        rgba.push_back(255);
    }
    return rgba;
}

// The palette indices of an item as the export's decode reads it.
Bytes indicesOfItem(const Bytes& item) {
    const std::string file = textOf(item) + kPaletteFile;
    PcxReader reader(spanOf(file));
    Bytes indices(std::size_t(reader.header().width) * reader.header().height);
    for (int y = 0; y < reader.header().height; ++y)
        reader.readRow(indices.data() + std::size_t(y) * reader.header().width);
    return indices;
}

ImportedPicture importOf(const std::string& file, const std::string& original,
                         bool nearest = false) {
    PictureImportOptions options;
    options.nearest = nearest;
    return importPicture(spanOf(file), spanOf(kPalette), spanOf(original), options);
}

std::string errorOf(const std::string& file, const std::string& original = {}) {
    try {
        importOf(file, original);
    } catch (const ImageError& e) {
        return e.what();
    }
    return "(no error)";
}

#ifdef ZARN_CONVERT
const std::string kConvert = ZARN_CONVERT;

std::string run(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::string out;
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, got);
    if (::pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
    return out;
}

std::string magickPixels(const std::string& path) {
    return run(kConvert + " '" + path + "' -depth 8 rgb:-");
}
#define SKIP_WITHOUT_IMAGEMAGICK() static_cast<void>(0)
#else
#define SKIP_WITHOUT_IMAGEMAGICK() \
    GTEST_SKIP() << "ImageMagick, which makes the editors' files, runs in the Linux build only"
const std::string kConvert;
std::string run(const std::string&) { return {}; }
std::string magickPixels(const std::string&) { return {}; }
#endif

TEST(PictureImportMagick, EditorsFilesComeBackAsTheirPixelsInTheGamePalette) {
    SKIP_WITHOUT_IMAGEMAGICK();
    test::ProgramFolder folder;
    const std::string item = itemOf(pictureIndices());
    const std::string exported = folder.put("0003.pcx", item + kPaletteFile);
    // A palette colour for the drawn pixel, in ImageMagick's notation.
    char drawn[8];
    const Bytes colour = colourOf(77);
    std::snprintf(drawn, sizeof drawn, "#%02X%02X%02X", colour[0], colour[1], colour[2]);
    struct Case {
        std::string what, arguments, output, fileType;
        bool keptOriginal;
    } cases[] = {
        {"one pixel drawn", "-fill '" + std::string(drawn) + "' -draw 'point 3,2'", "drawn.pcx",
         "4-plane PCX", false},
        {"mirrored", "-flop", "flop.pcx", "8-bit PCX", false},
        {"mirrored PNG", "-flop", "flop.png", "PNG", false},
        {"24-bit PCX", "-type TrueColor", "true.pcx", "24-bit PCX", true},
        {"PNG round trip", "", "same.png", "PNG", true},
        {"truecolour PNG", "", "PNG24:rgb.png", "PNG", true},
        {"PNG with alpha", "", "PNG32:rgba.png", "PNG", true},
        {"BMP", "-compress none", "same.bmp", "BMP", true},
        {"24-bit BMP", "-type TrueColor", "true.bmp", "BMP", true},
        {"GIF", "", "same.gif", "GIF", true},
    };
    for (const Case& c : cases) {
        const std::string bare = c.output.substr(c.output.find(':') + 1);
        const std::string path = (folder.root() / bare).string();
        const std::string prefix = c.output.substr(0, c.output.find(':') + 1);
        run(kConvert + " '" + exported + "' " + c.arguments + " '" + prefix +
            path + "'");
        const ImportedPicture picture = importOf(test::readFile(path), item);
        EXPECT_EQ(picture.fileType, c.fileType) << c.what;
        EXPECT_EQ(picture.keptOriginal, c.keptOriginal) << c.what;
        EXPECT_EQ(picture.width, kWidth) << c.what;
        EXPECT_EQ(picture.originalWidth, kWidth) << c.what;
        if (c.keptOriginal) {
            EXPECT_EQ(textOf(picture.itemBytes), item) << c.what;
        }
        // The item as the game shows it is the picture as ImageMagick reads the edited file.
        const RgbImage shown = decodePcxItem(picture.itemBytes, spanOf(kPaletteFile));
        EXPECT_EQ(textOf(shown.rgb), magickPixels(path)) << c.what;
    }
}

TEST(PictureImport, PcxKindsOfFewColoursDecodeAsImageMagickDecodesThem) {
    test::ProgramFolder folder;
    Bytes colours;  // 16 colours of the game's palette, indices 30 to 45
    for (int i = 30; i < 46; ++i) {
        const Bytes c = colourOf(i);
        colours.insert(colours.end(), c.begin(), c.end());
    }
    struct Case {
        const char* name;
        int bitsPerPixel, planes;
        const char* fileType;
    } cases[] = {
        {"mono", 1, 1, "1-bit PCX"},       {"four", 2, 1, "2-bit PCX"},
        {"sixteen", 4, 1, "4-bit PCX"},    {"planes", 1, 4, "1-bit 4-plane PCX"},
        {"eight", 1, 3, "1-bit 3-plane PCX"},
    };
    for (const Case& c : cases) {
        const int levels = 1 << (c.bitsPerPixel * c.planes);
        Bytes indices(11 * 5);
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<std::uint8_t>((i * 7 + i / 11) % levels);
        // A black-and-white picture's header says so, as its writers leave it.
        const Bytes blackAndWhite = {0, 0, 0, 255, 255, 255};
        const std::string file = test::fewColourPcx(11, 5, c.bitsPerPixel, c.planes, indices,
                                                    levels == 2 ? blackAndWhite : colours);
        const std::string path = folder.put(std::string(c.name) + ".pcx", file);
        const RgbImage ours = decodePicture(spanOf(file));
        const AnyPicture picture = decodeAnyPicture(spanOf(file));
        EXPECT_EQ(picture.fileType, c.fileType);
        if (levels == 2) {
            // Readers disagree on one-bit pictures (ImageMagick shows 0 as white); the format
            // makes 0 black and 1 white, as its writers mean it.
            for (std::size_t i = 0; i < indices.size(); ++i)
                EXPECT_EQ(ours.rgb[i * 3], indices[i] ? 255 : 0) << i;
            continue;
        }
        if (!kConvert.empty()) {
            EXPECT_EQ(textOf(ours.rgb), magickPixels(path)) << c.name;
        }
        // Their colours are the game's, so they map to it.
        const ImportedPicture imported = importOf(file, "");
        Bytes expected(indices.size());
        for (std::size_t i = 0; i < indices.size(); ++i)
            expected[i] = static_cast<std::uint8_t>(30 + indices[i]);
        EXPECT_EQ(indicesOfItem(imported.itemBytes), expected) << c.name;
    }
}

TEST(PictureImport, UnchangedFilesGiveTheOriginalBytesBack) {
    // Packed across row ends, as the game's own encoder may do and ours does not: the bytes
    // survive only because they are kept.
    const std::string item = itemOf(pictureIndices(), test::PcxPacking::AcrossRows);
    const Bytes png = itemAsPng(spanOf(item), spanOf(kPalette));
    const Bytes rgb = rgbOf(pictureIndices());
    const struct {
        const char* what;
        std::string file;
        const char* fileType;
    } cases[] = {
        {"the exported .pcx", item + kPaletteFile, "8-bit PCX"},
        {"the item as PNG", textOf(png), "PNG"},
        {"a truecolour PNG", test::truecolourPng(kWidth, kHeight, 2, rgb), "PNG"},
        {"an opaque RGBA PNG", test::truecolourPng(kWidth, kHeight, 6, withAlpha(rgb)), "PNG"},
        {"a 24-bit PCX", test::truecolourPcx(kWidth, kHeight, 3, rgb), "24-bit PCX"},
        {"an opaque 4-plane PCX", test::truecolourPcx(kWidth, kHeight, 4, withAlpha(rgb)),
         "4-plane PCX"},
    };
    for (const auto& c : cases) {
        const ImportedPicture picture = importOf(c.file, item);
        EXPECT_TRUE(picture.keptOriginal) << c.what;
        EXPECT_EQ(textOf(picture.itemBytes), item) << c.what;
        EXPECT_EQ(picture.fileType, c.fileType) << c.what;
        EXPECT_EQ(picture.nearestPixels, 0) << c.what;
        EXPECT_EQ(picture.originalHeight, kHeight) << c.what;
    }
}

TEST(PictureImport, ARepeatedColourKeepsTheOriginalIndexWhereThePixelDidNotChange) {
    const Bytes original = pictureIndices();
    const std::string item = itemOf(original);
    // (0, 5) changes to the repeated colour; (2, 3) changes from index 200 to 10, the same
    // colour, which is no change of the picture.
    Bytes edited = original;
    edited[5 * kWidth + 0] = 200;
    edited[3 * kWidth + 2] = 10;
    const std::string editedItem = itemOf(edited);

    Bytes expected = original;
    // A PNG holds colours only: the new pixel gets the colour's lowest index.
    expected[5 * kWidth + 0] = 10;
    const ImportedPicture fromPng =
        importOf(textOf(itemAsPng(spanOf(editedItem), spanOf(kPalette))), item);
    EXPECT_FALSE(fromPng.keptOriginal);
    EXPECT_EQ(indicesOfItem(fromPng.itemBytes), expected);
    // An 8-bit PCX holds indices: its own index stands where it names the colour.
    expected[5 * kWidth + 0] = 200;
    const ImportedPicture fromPcx = importOf(editedItem + kPaletteFile, item);
    EXPECT_EQ(indicesOfItem(fromPcx.itemBytes), expected);
}

TEST(PictureImport, ChangedPicturesAreEncodedWithTheOriginalHeaderFieldsThatStillApply) {
    // The original: 300 dots per inch, its window from (5, 7), 16 bytes a line for 13 pixels.
    std::string item = test::pcxItem(kWidth, kHeight, pictureIndices(), test::PcxPacking::RowByRow,
                                     16);
    const auto put16 = [&](std::size_t at, int value) {
        item[at] = static_cast<char>(value & 0xFF);
        item[at + 1] = static_cast<char>(value >> 8);
    };
    put16(4, 5);
    put16(6, 7);
    put16(8, 5 + kWidth - 1);
    put16(10, 7 + kHeight - 1);
    put16(12, 300);
    put16(14, 300);
    const auto u16 = [](const Bytes& bytes, std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };

    Bytes changed = pictureIndices();
    changed[0] = 0x01;
    const ImportedPicture same = importOf(textOf(itemAsPng(spanOf(itemOf(changed)),
                                                           spanOf(kPalette))), item);
    ASSERT_FALSE(same.keptOriginal);
    const Bytes& header = same.itemBytes;
    EXPECT_EQ(Bytes(header.begin(), header.begin() + 4), (Bytes{0x0A, 5, 1, 8}));
    EXPECT_EQ(u16(header, 4), 5);
    EXPECT_EQ(u16(header, 6), 7);
    EXPECT_EQ(u16(header, 8), 5 + kWidth - 1);
    EXPECT_EQ(u16(header, 12), 300);
    EXPECT_EQ(u16(header, 66), 16);  // the same width keeps the line length
    EXPECT_EQ(header[65], 1);
    EXPECT_EQ(indicesOfItem(same.itemBytes), changed);

    // Another size: the origin and resolution stay, the line length follows the width.
    const Bytes smaller(9 * 4, 0xD0);
    const ImportedPicture resized =
        importOf(test::truecolourPcx(9, 4, 3, rgbOf(smaller)), item);
    EXPECT_EQ(resized.width, 9);
    EXPECT_EQ(resized.originalWidth, kWidth);
    EXPECT_EQ(u16(resized.itemBytes, 4), 5);
    EXPECT_EQ(u16(resized.itemBytes, 8), 5 + 9 - 1);
    EXPECT_EQ(u16(resized.itemBytes, 10), 7 + 4 - 1);
    EXPECT_EQ(u16(resized.itemBytes, 12), 300);
    EXPECT_EQ(u16(resized.itemBytes, 66), 10);
    EXPECT_EQ(indicesOfItem(resized.itemBytes), smaller);

    // No original picture (an item of one byte, or one that does not decode): a fresh header.
    for (const std::string& none : {std::string("\0", 1), std::string(200, '\x0A')}) {
        const ImportedPicture fresh = importOf(test::truecolourPcx(9, 4, 3, rgbOf(smaller)), none);
        EXPECT_FALSE(fresh.keptOriginal);
        EXPECT_EQ(fresh.originalWidth, 0);
        EXPECT_EQ(u16(fresh.itemBytes, 4), 0);
        EXPECT_EQ(u16(fresh.itemBytes, 8), 8);
        EXPECT_EQ(u16(fresh.itemBytes, 12), 72);
        EXPECT_EQ(indicesOfItem(fresh.itemBytes), smaller);
    }
}

TEST(PictureImport, NearestMapsMissingColoursAndCountsTheirPixels) {
    const Bytes original = pictureIndices();
    Bytes rgb = rgbOf(original);
    const auto paint = [&](int x, int y, Bytes colour) {
        std::copy(colour.begin(), colour.end(), rgb.begin() + (y * kWidth + x) * 3);
    };
    paint(5, 4, {0x12, 0xAB, 0x34});
    paint(1, 2, {0x12, 0xAB, 0x34});
    const std::string file = test::truecolourPcx(kWidth, kHeight, 3, rgb);
    const std::string item = itemOf(original);
    EXPECT_EQ(errorOf(file, item),
              "24-bit PCX: colour #12AB34 at (1, 2) is not in the game's palette");

    const ImportedPicture mapped = importOf(file, item, true);
    EXPECT_EQ(mapped.nearestPixels, 2);
    Bytes expected = original;
    expected[4 * kWidth + 5] = 201;  // #12AB35
    expected[2 * kWidth + 1] = 201;
    EXPECT_EQ(indicesOfItem(mapped.itemBytes), expected);

    // Mapped to the colour the original had there: the picture did not change.
    const ImportedPicture same = importOf(file, itemOf(expected), true);
    EXPECT_TRUE(same.keptOriginal);
    EXPECT_EQ(same.nearestPixels, 2);
}

TEST(PictureImport, RefusalsNameTheFileTypeAndTheReason) {
    const Bytes rgb = rgbOf(pictureIndices());
    Bytes transparent = withAlpha(rgb);
    transparent[(2 * kWidth + 4) * 4 + 3] = 128;
    const std::string goodPng = test::truecolourPng(kWidth, kHeight, 2, rgb);
    std::string hugePng = goodPng;  // IHDR width and height 5000
    hugePng.replace(16, 8, std::string("\x00\x00\x13\x88\x00\x00\x13\x88", 8));
    // A 1 x 1 picture whose data inflates to 4 MiB: refused before the library holds it.
    const Bytes zeros(4 << 20, 0);
    const Bytes bomb = stb::zlibCompress(zeros);
    std::string bmp = "BM" + std::string(12, '\0') + std::string("\x28\0\0\0", 4) +
                      std::string(12, '\0') + std::string("\x01\0\0\0", 4) + std::string(40, '\0');
    // An uncompressed 24-bit BMP whose header gives 2 x 0 pixels.
    std::string noRows = bmp;
    noRows[18] = 2;
    noRows[26] = 1;  // planes
    noRows[28] = 24;
    noRows[30] = 0;
    std::string pcx8 = itemOf(pictureIndices());
    std::string pcx24 = test::truecolourPcx(kWidth, kHeight, 3, rgb);
    std::string wide = test::truecolourPcx(1, 1, 3, {1, 254, 48});
    wide[2] = 1;  // run-length encoded
    wide[8] = '\xFE';  // 65535 pixels wide
    wide[9] = '\xFF';
    wide[66] = wide[67] = '\xFF';
    for (int i = 0; i < 3 * 1041; ++i) wide += "\xFF\x01";  // 3 planes of 65583 bytes
    std::string cutRuns = pcx24.substr(0, 128) + "\xFF\x01\xFF\x01";  // 3 rows and a bit
    cutRuns[2] = 1;
    std::string twoBit = pcx24;
    twoBit[3] = 2;
    twoBit[65] = 2;

    const struct {
        const char* what;
        std::string file;
        const char* message;  // whole, or the start when it ends in "("
    } cases[] = {
        {"a colour the palette lacks", test::truecolourPcx(2, 1, 3, {1, 254, 48, 1, 2, 3}),
         "24-bit PCX: colour #010203 at (1, 0) is not in the game's palette"},
        {"partly transparent",
         test::truecolourPng(kWidth, kHeight, 6, transparent),
         "PNG: the pixel at (4, 2) is transparent (alpha 128 of 255), and the game's pictures "
         "have no transparency; flatten the picture onto a palette colour"},
        {"cut short", goodPng.substr(0, 60), "PNG: it does not decode ("},
        {"too large", hugePng,
         "PNG: 5000 x 5000 pixels is more than the 16777216 pixels an image may have here"},
        {"inflates beyond its size", test::truecolourPng(1, 1, 2, {}, textOf(bomb)),
         "PNG: it does not decode (Out of memory)"},
        {"run-length BMP", bmp,
         "BMP: its pixels are run-length compressed (RLE8), which is not read; save it "
         "uncompressed (ImageMagick: -compress none)"},
        {"no rows", noRows, "BMP: the picture has no pixels (2 x 0)"},
        {"broken GIF", "GIF89a" + std::string(7, '\x01'), "GIF: it does not decode ("},
        {"8-bit PCX without its palette", pcx8,
         "8-bit PCX: no 256-colour palette at the end: the file has only"},
        {"24-bit PCX cut short", pcx24.substr(0, pcx24.size() - 1),
         "24-bit PCX: the header claims 6 rows of 39 bytes, but its 233 bytes of data hold at "
         "most 5"},
        {"24-bit PCX runs end", cutRuns, "24-bit PCX: the image data ends in row 4 of 6"},
        {"too wide", wide,
         "24-bit PCX: 65535 pixels wide is more than the 65534 a PCX picture may be"},
        {"unknown PCX kind", twoBit,
         "2-bit 2-plane PCX: 2 bits per pixel in 2 plane(s) is not a PCX kind this program reads"},
        {"JPEG", "\xFF\xD8\xFF\xE0 and more",
         "JPEG: not read, since it stores colours approximately and the game's palette needs "
         "them exact; save the picture as PNG, PCX, BMP or GIF"},
        {"unknown", "RIFF1234WEBP",
         "unknown file type: it starts with 52 49 46 46, which is no PCX, PNG, BMP or GIF file"},
        {"empty", "", "empty file: no picture in it"},
    };
    for (const auto& c : cases) {
        const std::string message = c.message;
        const std::string error = errorOf(c.file);
        if (message.back() == '(' || message.find("only") != std::string::npos)
            EXPECT_EQ(error.substr(0, message.size()), message) << c.what;
        else
            EXPECT_EQ(error, message) << c.what;
    }
}

TEST(ItemAsPng, IsAnIndexedPngOfTheGamePalettePixelEqualToTheExport) {
    const std::string item = itemOf(pictureIndices(), test::PcxPacking::AcrossRows);
    const Bytes png = itemAsPng(spanOf(item), spanOf(kPaletteFile));  // the palette file too
    EXPECT_EQ(png, itemAsPng(spanOf(item), spanOf(kPalette)));
    ASSERT_GT(png.size(), 8u + 25 + 12 + 768);
    // IHDR: 8 bits, colour type 3 (indexed); then PLTE with the game's palette.
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 3);
    EXPECT_EQ(textOf(Bytes(png.begin() + 37, png.begin() + 41)), "PLTE");
    EXPECT_EQ(textOf(Bytes(png.begin() + 41, png.begin() + 41 + 768)), kPalette);

    const RgbImage exported = decodePcxItem(spanOf(item), spanOf(kPaletteFile));
    const RgbImage shown = decodePicture(png);
    EXPECT_EQ(shown.width, kWidth);
    EXPECT_EQ(shown.rgb, exported.rgb);
#ifdef ZARN_CONVERT
    test::ProgramFolder folder;
    const std::string path = folder.put("item.png", textOf(png));
    EXPECT_EQ(magickPixels(path), textOf(exported.rgb));
#endif

    try {
        itemAsPng(spanOf(item.substr(0, 100)), spanOf(kPalette));
        ADD_FAILURE() << "a cut item became a PNG";
    } catch (const ImageError& e) {
        EXPECT_STREQ(e.what(), "only 100 bytes: too short for the 128-byte PCX header");
    }
    EXPECT_THROW(itemAsPng(spanOf(item), spanOf(kPalette.substr(3))), std::invalid_argument);
}

}  // namespace
}  // namespace zarn
