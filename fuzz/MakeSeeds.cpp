// Writes the seed containers for the fuzz targets into the folder given: well-formed text and
// image containers and the malformed ones the Open command must refuse or survive.
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Fixtures.h"
#include "PcxFixtures.h"

using zarn::test::containerBytes;
using zarn::test::textContainer;

int main(int argc, char** argv) {
    // Exactly one argument is accepted; anything else prints the usage line and exits with 2
    // before a folder is touched.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    std::string allBytes;
    // Starts at 1 because a zero byte ends a text; the zero inside a text has its own entry in the
    // every-byte seed.
    for (int b = 1; b < 256; ++b) allBytes += static_cast<char>(b);
    std::vector<std::string> many;
    // Lengths cycle through 0 to 12, so texts 0, 13, 26, 39 and 52 are empty, and text 14 is a
    // single 'o'.
    for (int i = 0; i < 60; ++i)
        many.push_back(std::string(static_cast<std::size_t>(i % 13), 'a' + i % 26));
    const std::string picture(1000, '\x42');

    // A well-formed data start is 10 + 4N, so 18 means two items, and each entry after the first
    // is an item's end counted from the data start. In negative-size the ends 5 and 2 make the
    // second item -3 bytes long; in past-the-end the second item would run from 3 to 103 with only
    // six data bytes there. The last two seeds are cut short inside a four-byte field: 5 bytes end
    // within the data start at offset 2, 9 bytes within entry 0 at offset 6.
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"no-items", textContainer({})},
        {"hello", textContainer({"Hello"})},
        {"three-texts", textContainer({"abc", "defg", "hijkl"})},
        {"every-byte", textContainer({allBytes, std::string("in\0ner", 6), ""})},
        {"many-texts", textContainer(many)},
        {"trailing-bytes", textContainer({"one", "two"}) + "trailing"},
        {"entry0-not-zero", containerBytes(3, 18, {99, 2, 5}, std::string("A\0BC\0", 5))},
        {"data-start-13", containerBytes(7, 13, {0}, "abc")},
        {"data-start-16", containerBytes(7, 16, {0, 3}, std::string("xyB\0\0", 5))},
        {"data-start-3", containerBytes(7, 3, {0}, "")},
        {"data-start-max", containerBytes(1, INT_MAX, {0}, "")},
        {"data-start-min", containerBytes(1, INT_MIN, {0}, "abcd")},
        {"entry-min", containerBytes(1, 14, {0, INT_MIN + 5}, "abcd")},
        {"entry-max", containerBytes(1, 18, {0, INT_MAX, 4}, std::string("abcd\0", 5))},
        {"negative-size", containerBytes(1, 18, {0, 5, 2}, std::string("abcd\0", 5))},
        {"past-the-end", containerBytes(1, 22, {0, 3, 103, 106}, std::string("ab\0cd\0", 6))},
        {"no-terminator", containerBytes(1, 14, {0, 5}, "Hello")},
        {"image", containerBytes(2, 18, {0, 1000, 1001}, picture + "Z")},
        {"one-byte", "\x01"},
        {"no-data-start", containerBytes(3, 14, {}, "").substr(0, 5)},
        {"no-entry-0", containerBytes(3, 14, {}, "").substr(0, 9)},
    };
    for (const auto& [name, bytes] : seeds) {
        zarn::test::writeFile(folder / (name + ".res"), bytes);
    }

    // Exported images (item and palette) for the image decoder, packed every way it reads.
    using zarn::test::PcxPacking;
    std::vector<std::uint8_t> indices(15 * 6);
    // Blocks of 20 pixels alternate between changing values and a constant 0xC3. Pixels 20 to 39
    // span the row boundary at 30, so packing by row and across rows can differ. PCX marks a run
    // by the two top bits, which 0xC3 has set, so even a single such pixel must be stored as a
    // run. The cast keeps the low byte: pixel 40 gives 440, stored as 184.
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>(i / 20 % 2 ? 0xC3 : i * 11);
    const std::string palette = zarn::test::colourfulPalette();
    const std::vector<std::pair<std::string, std::string>> images = {
        {"rows", zarn::test::pcxItem(15, 6, indices) + palette},
        {"across-rows", zarn::test::pcxItem(15, 6, indices, PcxPacking::AcrossRows) + palette},
        {"plain-padded", zarn::test::pcxItem(15, 6, indices, PcxPacking::Plain, 19) + palette},
    };
    // These are bare items with the palette at the end, not containers, the layout that
    // DecodePcxFuzzer splits again.
    for (const auto& [name, bytes] : images) zarn::test::writeFile(folder / (name + ".pcx"), bytes);
    std::printf("%zu seeds in %s\n", seeds.size() + images.size(), folder.c_str());
    return 0;
}
