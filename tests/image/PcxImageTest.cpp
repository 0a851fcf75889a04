// The PCX decoder: pixels equal to ImageMagick's on the samples and on generated images, and
// clear refusals, before any large allocation, for hostile headers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Commands.h"
#include "ContainerImage.h"
#include "Fixtures.h"
#include "MemoryFileSystem.h"
#include "PcxFixtures.h"
#include "PcxImage.h"

namespace zarn {
namespace {

using test::PcxPacking;

// The span only views the string and owns nothing, so s must outlive it: callers pass a string
// they hold by name, not a temporary.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Runs a shell command and returns what it writes to standard output. That may be binary: it is
// gathered by byte count, so zero bytes in it are kept.
std::string run(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::string out;
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, got);
    // pclose waits for the command and gives its exit status, so a program that wrote part of its
    // pixels and then failed raises an error here instead of returning short output.
    if (::pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
    return out;
}

#ifdef ZARN_CONVERT
constexpr bool kHaveImageMagick = true;
// ImageMagick's pixels of a .pcx file, as RGB bytes.
std::string magickPixels(const std::filesystem::path& pcx) {
    // rgb:- writes bare pixels without a header, three bytes each at depth 8, so the result can be
    // compared directly with the bytes of RgbImage::rgb.
    return run(std::string(ZARN_CONVERT) + " '" + pcx.string() + "' -depth 8 rgb:-");
}
#else
constexpr bool kHaveImageMagick = false;
// ImageMagick is a Linux program: the Windows edition's tests, under Wine, cannot start it. The
// decoder is the same code in both editions, and the Linux build compares it.
#define SKIP_WITHOUT_IMAGEMAGICK() \
    GTEST_SKIP() << "ImageMagick, the reference decoder, runs in the Linux build only"
// Not reached at run time, since the callers check kHaveImageMagick or skip first, but their calls
// still have to compile and link.
std::string magickPixels(const std::filesystem::path&) { return {}; }
#endif
#ifndef SKIP_WITHOUT_IMAGEMAGICK
#define SKIP_WITHOUT_IMAGEMAGICK() static_cast<void>(0)
#endif

std::string ourPixels(const std::string& pcxFile) {
    const RgbImage image = decodePcx(bytesOf(pcxFile));
    EXPECT_EQ(image.rgb.size(), std::size_t(image.width) * image.height * 3);
    return {image.rgb.begin(), image.rgb.end()};
}

class PcxDecodeTest : public ::testing::Test {
protected:
    test::ProgramFolder folder;
    // Writes the item with the palette appended, as the export does, and compares the
    // decoders.
    void expectSameAsMagick(const std::string& item, const std::string& palette,
                            const std::string& name) {
        // A plain return and not a skip: a test that also checks pixels by itself, as the one with
        // a single run over three rows does, still counts where ImageMagick is absent.
        if (!kHaveImageMagick) return;
        const std::string file = item + palette;
        const std::string path = folder.put(name + ".pcx", file);
        EXPECT_EQ(ourPixels(file), magickPixels(path)) << name;
    }
};

TEST_F(PcxDecodeTest, SampleImagesDecodeAsImageMagickDecodesTheirExports) {
    SKIP_WITHOUT_IMAGEMAGICK();
    const auto res = folder.root() / "gamepic.res";
    const auto palette = folder.root() / "palette.bin";
    run(std::string(ZARN_RESGEN) + " pic '" + res.string() + "'");
    run(std::string(ZARN_RESGEN) + " palette '" + palette.string() + "'");
    const std::string paletteBytes = test::readFile(palette);

    ItemTable table;
    std::string trace;
    SourceHandle source;
    openContainer(res.string(), folder.folders(), table, trace, source);
    int compared = 0;
    for (const ItemRow& row : table.rows) {
        if (row.size <= 1) continue;
        char name[16];
        // The name must match the one the export chose: the index padded to four digits, so 7
        // gives 0007.pcx.
        std::snprintf(name, sizeof name, "%04d.pcx", row.index);
        // The export the Open wrote is the reference file; we decode from the container.
        const RgbImage image = decodeContainerItem(
            *source, row.position, row.size,
            std::vector<std::uint8_t>(paletteBytes.begin(), paletteBytes.end()));
        EXPECT_EQ(std::string(image.rgb.begin(), image.rgb.end()),
                  magickPixels(folder.exportPath(name)))
            << name;
        ++compared;
    }
    // Without the count the test would pass even if the loop had found no image to compare.
    EXPECT_EQ(compared, 4);
}

struct Generated {
    const char* name;
    int width, height;
    PcxPacking packing;
    int bytesPerLine;  // 0: width rounded up to even
};

TEST_F(PcxDecodeTest, GeneratedImagesDecodeAsImageMagickDecodesThem) {
    SKIP_WITHOUT_IMAGEMAGICK();
    const Generated cases[] = {
        {"odd-width-1", 1, 5, PcxPacking::RowByRow, 0},
        {"odd-width-17", 17, 9, PcxPacking::RowByRow, 0},
        {"odd-width-runs-across-rows", 63, 7, PcxPacking::AcrossRows, 0},
        {"even-width-runs-across-rows", 40, 30, PcxPacking::AcrossRows, 0},
        {"padded-lines", 13, 11, PcxPacking::RowByRow, 20},
        {"padded-lines-runs-across-rows", 5, 40, PcxPacking::AcrossRows, 9},
        {"plain", 31, 6, PcxPacking::Plain, 32},
        {"wide", 1000, 3, PcxPacking::AcrossRows, 0},
    };
    for (const Generated& c : cases) {
        // Long single-colour stretches (runs that reach over row ends) mixed with bytes of
        // 0xC0 and above, which need a run code even when alone.
        std::vector<std::uint8_t> indices(std::size_t(c.width) * c.height);
        // Pixels 0 to 49 are 0xC7, 50 to 149 step by 37 modulo 256, 150 to 199 are 0xC7 again, and
        // so on. Neighbours in the stepped part differ, so no run forms there; at width 63 the
        // second 0xC7 stretch crosses the row end at 189.
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<std::uint8_t>((i / 50) % 3 == 0 ? 0xC7 : (i * 37) % 256);
        expectSameAsMagick(
            test::pcxItem(c.width, c.height, indices, c.packing, c.bytesPerLine, 0xC5),
            test::colourfulPalette(c.width), c.name);
    }
}

TEST_F(PcxDecodeTest, RunsThatCrossRowEndsAndPaddingAreHandled) {
    // One run of 63 bytes of index 9 fills 3 rows of 21 bytes (20 pixels and a pad byte).
    std::string item = test::pcxItem(20, 3, std::vector<std::uint8_t>(60, 9), PcxPacking::Plain);
    // Keeps the header and drops the pixel data, which is then written by hand. Byte 2 selects
    // run-length encoding, and byte 66 is the low byte of the bytes per line.
    item.resize(kPcxHeaderSize);
    item[2] = 1;
    item[66] = 21;
    // 0xFF has both top bits set, which marks a run, and its low six bits give the length, 63 = 3
    // * 21. The byte after it is the index to repeat.
    item += "\xFF\x09";
    const std::string palette = test::colourfulPalette();
    const RgbImage image = decodePcxItem(bytesOf(item), bytesOf(palette));
    ASSERT_EQ(image.rgb.size(), 20u * 3 * 3);
    // Steps from red to red. A marker byte stands before the palette's colours, so the red of
    // index 9 is at 1 + 9 * 3 = 28.
    for (std::size_t i = 0; i < image.rgb.size(); i += 3)
        EXPECT_EQ(image.rgb[i], static_cast<std::uint8_t>(palette[1 + 9 * 3]));
    expectSameAsMagick(item, palette, "one-run");
}

// Changes the header of a good 4x2 image.
std::string withHeaderBytes(std::initializer_list<std::pair<int, int>> changes) {
    // A pair is an offset into the file and the byte to put there. Two-byte numbers are stored low
    // byte first, and the window gives its first and last pixel, both included: 4 pixels across
    // are columns 0 to 3.
    std::string file =
        test::pcxItem(4, 2, std::vector<std::uint8_t>(8, 1)) + test::colourfulPalette();
    for (const auto& [at, value] : changes) file[at] = static_cast<char>(value);
    return file;
}

TEST(PcxRefusal, EachRefusedFileSaysWhy) {
    const std::string good =
        test::pcxItem(4, 2, std::vector<std::uint8_t>(8, 1)) + test::colourfulPalette();
    // The 769 bytes cut off are the palette block: one marker byte and 256 colours of three bytes.
    // The empty window runs from column 2 to column 0, and the file cut short keeps the 128 header
    // bytes and a single data byte, too little for its first row.
    struct Case {
        const char* what;
        std::string file;
        const char* reason;
    } cases[] = {
        {"empty", "", "too short for the 128-byte PCX header"},
        {"not PCX", withHeaderBytes({{0, 'P'}}), "not a PCX image: it starts with 0x50"},
        {"4-bit", withHeaderBytes({{3, 4}}), "4-bit PCX with 1 plane(s) is not supported"},
        {"24-bit", withHeaderBytes({{65, 3}}), "8-bit PCX with 3 plane(s) is not supported"},
        {"version 3", withHeaderBytes({{1, 3}}), "PCX version 3 is not supported"},
        {"encoding", withHeaderBytes({{2, 7}}), "unknown PCX encoding 7"},
        {"empty window", withHeaderBytes({{8, 0}, {4, 2}}), "the header's window is empty"},
        {"short lines", withHeaderBytes({{66, 3}}), "3 bytes per line for 4 pixels"},
        {"no palette", good.substr(0, good.size() - 769),
         "no 256-colour palette at the end: the file has only"},
        {"wrong marker", good.substr(0, good.size() - 769) + '\x0B' + std::string(768, 0),
         "0x0B stands where 0x0C should"},
        {"data cut short", good.substr(0, 129) + test::colourfulPalette(),
         "the image data ends in row 1 of 2"},
    };
    for (const Case& c : cases) {
        try {
            decodePcx(bytesOf(c.file));
            ADD_FAILURE() << c.what << " decoded";
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

TEST(PcxRefusal, HugeHeadersAreRefusedBeforeAllocating) {
    // 65535 x 65535 pixels claimed by a file of a few hundred bytes.
    const std::string huge =
        withHeaderBytes({{8, 0xFE}, {9, 0xFF}, {10, 0xFE}, {11, 0xFF}, {66, 0xFF}, {67, 0xFF}});
    // 0xFE 0xFF is 65534, the last column and row, so a side has 65535 pixels; the bytes per line
    // are 65535 too, enough for that width. The inner catch compares the whole message and throws
    // again, since EXPECT_THROW needs to see the exception.
    EXPECT_THROW(
        {
            try {
                PcxReader reader(bytesOf(huge));
            } catch (const ImageError& e) {
                EXPECT_STREQ(e.what(),
                             "65535 x 65535 pixels is more than the 16777216 pixels an image "
                             "may have here");
                throw;
            }
        },
        ImageError);
    // Within the pixel limit but with more rows than the data can hold: 4 x 60000 rows need
    // 240,000 bytes, the 2 data bytes give at most 126.
    const std::string tall = withHeaderBytes({{10, 0x5F}, {11, 0xEA}});
    try {
        decodePcx(bytesOf(tall));
        ADD_FAILURE() << "decoded";
    } catch (const ImageError& e) {
        EXPECT_NE(std::string(e.what()).find("claims 60000 rows of 4 bytes"), std::string::npos)
            << e.what();
    }
}

TEST(PcxReaderTest, ReadsRowByRowAndRefusesARowTooMany) {
    std::vector<std::uint8_t> indices = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::string file =
        test::pcxItem(3, 3, indices, PcxPacking::AcrossRows) + test::colourfulPalette();
    PcxReader reader(bytesOf(file));
    std::uint8_t row[3];
    for (int y = 0; y < 3; ++y) {
        reader.readRow(row);
        EXPECT_EQ(std::vector<std::uint8_t>(row, row + 3),
                  std::vector<std::uint8_t>(indices.begin() + y * 3, indices.begin() + y * 3 + 3));
    }
    // The three rows are used up, so a fourth call must throw even though the palette's bytes
    // still follow in the file.
    EXPECT_THROW(reader.readRow(row), ImageError);
}

TEST(ContainerImageTest, ItemsAreReadFromTheContainerOrRefusedWithTheReason) {
    test::MemoryFileSystem fs;
    const std::string image = test::pcxItem(2, 2, {1, 2, 3, 4});
    // The first item is a single zero byte at position 18, so the image, the second item, starts
    // at 19 and reaches to the end of the container.
    fs.put("/c/gamepic.res", test::containerBytes(2, 18, {0, 1, std::int32_t(1 + image.size())},
                                                  std::string(1, '\0') + image));
    fs.put("/c/palette.bin", test::colourfulPalette());
    const std::vector<std::uint8_t> palette = readPaletteFile("/c/palette.bin", fs);
    const auto container = fs.openRead("/c/gamepic.res");

    const RgbImage decoded =
        decodeContainerItem(*container, 19, std::int32_t(image.size()), palette);
    EXPECT_EQ(decoded.width, 2);
    EXPECT_EQ(decoded.rgb[3], palette[1 + 2 * 3]);

    // The size limit is checked before the container's end: the last case breaks both and names
    // the limit. One byte more than the image is already past the end, and a negative position
    // gives that same message.
    struct Case {
        std::int32_t position, size;
        const char* reason;
    } cases[] = {
        {18, 1, "an item of 1 byte holds no image"},
        {18, 0, "an item of 0 bytes holds no image"},
        // Not the palette's bytes read as the header ("0-bit PCX with 102 plane(s)").
        {18, 2, "only 2 bytes: too short for the 128-byte PCX header"},
        {18, 127, "only 127 bytes: too short for the 128-byte PCX header"},
        {19, std::int32_t(image.size()) + 1, "the item runs past the end of the container"},
        {-5, 200, "the item runs past the end of the container"},
        {19, 0x7FFFFFFF, "are more than the 67108864 read for an image"},
    };
    for (const Case& c : cases) {
        try {
            decodeContainerItem(*container, c.position, c.size, palette);
            ADD_FAILURE() << c.reason;
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(readPaletteFile("/c/missing.bin", fs), ImageError);
    // The one open file is the container held above: the palette file was closed after reading,
    // and the refused items left nothing open.
    EXPECT_EQ(fs.openFiles(), 1);
}

TEST(PcxFileTest, DecodesAFileOnDiskAndNamesOneThatIsMissing) {
    test::ProgramFolder folder;
    const std::string path =
        folder.put("x.pcx", test::pcxItem(3, 1, {7, 8, 9}) + test::colourfulPalette());
    EXPECT_EQ(decodePcxFile(path).width, 3);
    try {
        decodePcxFile(path + ".gone");
        ADD_FAILURE();
    } catch (const ImageError& e) {
        EXPECT_NE(std::string(e.what()).find("x.pcx.gone"), std::string::npos);
    }
}

}  // namespace
}  // namespace zarn
