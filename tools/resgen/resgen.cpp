// resgen: writes the sample containers and the palette file of the program folder, so that
// none of them has to be kept as a binary in the repository. (Benchmark containers of any size
// come from bench/'s resbench-gen.)
//
//   resgen text OUT.res                 a small text container with a few sample texts
//   resgen pic OUT.res                  a small image container of 8-bit PCX images
//   resgen palette OUT.bin [--keep]     the 769-byte PCX palette tail; --keep leaves an
//                                       existing file alone
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

void putU16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void putU32(Bytes& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Header (type code, data start, entry 0, entries 1..N), then the items back to back.
Bytes container(std::uint16_t typeCode, const std::vector<Bytes>& items) {
    Bytes out;
    const auto dataStart = static_cast<std::uint32_t>(10 + 4 * items.size());
    putU16(out, typeCode);
    putU32(out, dataStart);
    putU32(out, 0);
    std::uint32_t end = 0;
    for (const Bytes& item : items) {
        end += static_cast<std::uint32_t>(item.size());
        putU32(out, end);  // start of the next item, or the end entry after the last one
    }
    for (const Bytes& item : items) out += item;
    return out;
}

Bytes textItem(const std::string& text) { return text + '\0'; }

Bytes sampleTexts() {
    // Texts in the Windows-1252 code page: a few bytes above 0x7F on purpose.
    const std::vector<std::string> texts = {
        "Welcome to Quellmark!",
        "New Game",
        "Load Game",
        "Options",
        "Quit",
        "The gate is locked. You need the iron key.",
        "You found 25 gold coins.",
        "Caf\xE9 of the Wandering Sm\xEEth \x96 open at dawn",
        "Stra\xDF"
        "e nach S\xFC"
        "den",
        "Your health is low!",
        "Save your progress?",
        "",
        "Thanks for playing.",
        // Line breaks and a tab, as real game texts hold them.
        "The bridge is out.\r\nTake the ferry instead.",
        "Gold:\t25\nSilver:\t7",
    };
    std::vector<Bytes> items;
    for (const std::string& t : texts) items.push_back(textItem(t));
    return container(1, items);
}

// The palette tail of a 256-colour PCX file: 0x0C, then 256 RGB triples. A 6x6x6 colour cube
// followed by a grey ramp, so that the sample images show real colours.
Bytes palette() {
    Bytes out(1, '\x0C');
    for (int i = 0; i < 256; ++i) {
        int r, g, b;
        if (i < 216) {
            r = (i / 36) * 51;
            g = ((i / 6) % 6) * 51;
            b = (i % 6) * 51;
        } else {
            r = g = b = (i - 216) * 255 / 39;
        }
        out.push_back(static_cast<char>(r));
        out.push_back(static_cast<char>(g));
        out.push_back(static_cast<char>(b));
    }
    return out;
}

// An 8-bit, one-plane, RLE-encoded PCX image without its palette tail (the program's export
// appends palette.bin). `pixel(x, y)` gives the palette index.
template <typename PixelFn>
Bytes pcxImage(int width, int height, PixelFn pixel) {
    Bytes out;
    out.push_back('\x0A');  // manufacturer
    out.push_back('\x05');  // version 3.0 and later: 256-colour palette at the end
    out.push_back('\x01');  // run-length encoding
    out.push_back('\x08');  // bits per pixel per plane
    putU16(out, 0);
    putU16(out, 0);
    putU16(out, static_cast<std::uint16_t>(width - 1));
    putU16(out, static_cast<std::uint16_t>(height - 1));
    putU16(out, 72);
    putU16(out, 72);
    out.append(48, '\0');   // 16-colour palette, unused
    out.push_back('\0');    // reserved
    out.push_back('\x01');  // one plane
    const int bytesPerLine = width + (width & 1);
    putU16(out, static_cast<std::uint16_t>(bytesPerLine));
    putU16(out, 1);  // colour palette
    putU16(out, 0);
    putU16(out, 0);
    out.append(54, '\0');
    for (int y = 0; y < height; ++y) {
        std::vector<unsigned char> line(bytesPerLine, 0);
        for (int x = 0; x < width; ++x) line[x] = static_cast<unsigned char>(pixel(x, y));
        for (int x = 0; x < bytesPerLine;) {
            int run = 1;
            while (x + run < bytesPerLine && run < 63 && line[x + run] == line[x]) ++run;
            if (run > 1 || line[x] >= 0xC0) out.push_back(static_cast<char>(0xC0 | run));
            out.push_back(static_cast<char>(line[x]));
            x += run;
        }
    }
    return out;
}

Bytes samplePictures() {
    std::vector<Bytes> items;
    // Colour bars, a checker board and a gradient; then a one-byte item, which is never
    // exported, as the game's image containers have them too.
    items.push_back(pcxImage(48, 32, [](int x, int) { return (x / 8) * 43; }));
    items.push_back(
        pcxImage(32, 32, [](int x, int y) { return ((x / 4 + y / 4) % 2) ? 215 : 180; }));
    items.push_back(pcxImage(64, 16, [](int x, int) { return 216 + x * 39 / 63; }));
    items.push_back(Bytes(1, '\0'));
    items.push_back(pcxImage(17, 9, [](int x, int y) { return (x * 7 + y * 11) % 216; }));
    return container(2, items);
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "resgen: cannot write " << path << "\n";
        return false;
    }
    return true;
}

int usage() {
    std::cerr << "usage: resgen text OUT.res | pic OUT.res | palette OUT.bin [--keep]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string what = argv[1];
    const std::string out = argv[2];
    if (what == "text") return writeFile(out, sampleTexts()) ? 0 : 1;
    if (what == "pic") return writeFile(out, samplePictures()) ? 0 : 1;
    if (what == "palette") {
        const bool keep = argc > 3 && std::strcmp(argv[3], "--keep") == 0;
        if (keep && std::filesystem::exists(out)) return 0;
        return writeFile(out, palette()) ? 0 : 1;
    }
    return usage();
}
