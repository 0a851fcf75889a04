/*
 * Builds benchmark input in memory from a seed, and reads and writes whole files. Both container
 * makers first draw all item sizes, then hand them to one template that writes header, offset
 * table and items, calling back for each item's bytes. Sizes and contents come from the same
 * Random, so the order of the draws is part of the result: one draw added or moved changes the
 * bytes that follow for the same seed.
 */
#include "ContainerGenerator.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace zarn::bench {

namespace {

// Bytes above 0x7F are Windows-1252 letters. Two words are split into adjacent literals because a
// hex escape swallows every hex digit after it: "\xDFe" would be read as one number.
constexpr std::string_view kWords[] = {
    "the",
    "gate",
    "is",
    "locked",
    "you",
    "need",
    "iron",
    "key",
    "gold",
    "coins",
    "found",
    "quest",
    "sword",
    "of",
    "a",
    "dragon",
    "north",
    "tower",
    "healer",
    "potion",
    "save",
    "load",
    "game",
    "options",
    "magic",
    "shield",
    "village",
    "river",
    "night",
    "guard",
    "\xE9p\xE9",
    "stra\xDF"
    "e",
    "s\xFC"
    "den",
    "caf\xE9",
    "na\xEFve",
    "\x96",
    "and",
    "to",
    "your",
    "health",
};

// Low byte first: 0x1234 becomes 34 12.
void putU16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void putU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// Header, offset table and items for items of the given sizes; fillItem appends item k.
template <typename FillItem>
std::string container(std::uint16_t typeCode, const std::vector<std::uint32_t>& sizes,
                      FillItem fillItem) {
    // The fixed 10 bytes are the type code (2), the data start (4) and entry 0 (4); each item adds
    // a 4-byte entry. Two items put the data start at 18.
    std::size_t total = 10 + 4 * sizes.size();
    for (const std::uint32_t size : sizes) total += size;
    std::string out;
    out.reserve(total);
    putU16(out, typeCode);
    putU32(out, static_cast<std::uint32_t>(10 + 4 * sizes.size()));
    putU32(out, 0);
    // Offsets count from the data start, not from the start of the file. Sizes 6, 1 and 9 give the
    // entries 0, 6, 7 and 16.
    std::uint32_t end = 0;
    for (const std::uint32_t size : sizes) {
        end += size;
        putU32(out, end);  // start of the next item; after the last one, the end entry
    }
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const std::size_t before = out.size();
        fillItem(out, k, sizes[k]);
        // The table is already written, so an item of another length would shift every later item
        // away from its offset.
        if (out.size() - before != sizes[k]) throw std::logic_error("item size mismatch");
    }
    return out;
}

// Words until the text has `length` bytes; the first letter upper-cased, a full stop at the end.
void appendText(std::string& out, std::uint32_t length, Random& random) {
    std::string text;
    while (text.size() < length) {
        if (!text.empty()) text += ' ';
        text += kWords[random.between(0, std::size(kWords) - 1)];
    }
    // The last word usually overshoots and is cut here. The length must be at least 1, as the
    // lines below index the first and last byte.
    text.resize(length);
    if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    // "The gate " (9 bytes) becomes "The gate.", while "Gate " is too short for the full stop and
    // becomes "Gate!" below. If the last byte but one is a space, the text keeps its final letter.
    if (length > 8 && text[length - 2] != ' ') text[length - 1] = '.';
    if (text[length - 1] == ' ') text[length - 1] = '!';
    out += text;
}

// A 128-byte PCX header for a width x height 8-bit image, then run-length coded pixel bytes.
void appendSprite(std::string& out, std::uint32_t size, Random& random) {
    // The size must be at least 128, because the header is written whole whatever the size.
    const std::size_t start = out.size();
    const auto width = static_cast<std::uint16_t>(random.between(8, 64));
    const auto height = static_cast<std::uint16_t>(random.between(8, 64));
    out += "\x0A\x05\x01\x08";
    putU16(out, 0);
    putU16(out, 0);
    // PCX stores the last column and row, not the extent: a width of 64 is written as 63.
    putU16(out, static_cast<std::uint16_t>(width - 1));
    putU16(out, static_cast<std::uint16_t>(height - 1));
    putU16(out, 72);
    putU16(out, 72);
    out.append(48, '\0');
    out += '\0';
    out += '\x01';
    putU16(out, width);
    putU16(out, 1);
    out.append(128 - (out.size() - start), '\0');
    // Each pair is a count byte, with its top two bits set and the run length in the low six, and
    // then the colour.
    while (out.size() - start + 2 <= size) {
        out += static_cast<char>(0xC0 | random.between(1, 63));
        out += static_cast<char>(random.between(0, 255));
    }
    // An odd size leaves one byte over. It stays below 0xC0 so that it reads as a pixel and not as
    // a count lacking its colour: size 201 has 73 bytes after the header, 36 pairs and this one.
    if (out.size() - start < size) out += static_cast<char>(random.between(0, 0xBF));
}

}  // namespace

std::uint64_t Random::next() {
    // The state only steps by a constant, wrapping at 64 bits; the shifts and multiplications
    // below scramble a copy of it.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint32_t Random::between(std::uint32_t lo, std::uint32_t hi) {
    // The span is computed in 64 bits, so the full range 0 to 0xFFFFFFFF gives 2^32 and not a
    // division by zero. lo must not exceed hi.
    return lo + static_cast<std::uint32_t>(next() % (std::uint64_t{hi} - lo + 1));
}

std::string makeTextContainer(std::size_t count, std::uint64_t seed) {
    Random random(seed);
    std::vector<std::uint32_t> sizes(count);
    for (std::uint32_t& size : sizes) size = random.between(5, 60) + 1;  // with its zero byte
    return container(1, sizes, [&](std::string& out, std::size_t, std::uint32_t size) {
        appendText(out, size - 1, random);
        out += '\0';
    });
}

std::string makeImageContainer(std::size_t count, std::uint64_t seed) {
    Random random(seed);
    std::vector<std::uint32_t> sizes(count);
    for (std::uint32_t& size : sizes) {
        // About one item in twenty is empty or a single byte.
        size = random.between(0, 19) == 0 ? random.between(0, 1) : random.between(200, 3000);
    }
    return container(2, sizes, [&](std::string& out, std::size_t, std::uint32_t size) {
        // With the sizes drawn above, only those of 0 or 1 byte fall below the header's 128.
        if (size >= 128) {
            appendSprite(out, size, random);
        } else {
            out.append(size, '\0');
        }
    });
}

std::string makePalette() {
    // The marker byte that precedes the 256 three-byte colours.
    std::string out(1, '\x0C');
    for (int i = 0; i < 256; ++i) {
        // A 6x6x6 colour cube, then a grey ramp.
        const int r = i < 216 ? (i / 36) * 51 : (i - 216) * 255 / 39;
        // Entry 100 is red 2, green 4, blue 4 in the cube, so 102, 204, 204. The ramp's 40 greys
        // run from 0 at entry 216 to 255 at entry 255.
        const int g = i < 216 ? ((i / 6) % 6) * 51 : r;
        const int b = i < 216 ? (i % 6) * 51 : r;
        out += static_cast<char>(r);
        out += static_cast<char>(g);
        out += static_cast<char>(b);
    }
    return out;
}

std::string savedFormOf(std::string_view container) {
    std::string saved(container);
    saved += '\0';
    return saved;
}

void writeWholeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, so that a failure while flushing the last bytes is seen too; the
    // destructor would hide it.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zarn::bench
