#pragma once

// Containers for the benchmarks, made from a seed so that every run and every machine measures
// the same bytes. Nothing here uses the library: the benchmarks must not measure the library
// against itself.

#include <cstdint>
#include <string>
#include <string_view>

namespace zarn::bench {

// splitmix64: tiny, fast, and the same sequence everywhere (unlike the standard distributions).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // A number from lo to hi, both included.
    std::uint32_t between(std::uint32_t lo, std::uint32_t hi);

private:
    std::uint64_t state_;
};

// A well-formed text container (data start 10 + 4N, entry 0 is 0) of `count` texts of 5 to 60
// bytes each, every one followed by its zero byte: words, punctuation and a few Windows-1252
// letters above 0x7F, as translated game texts have them.
std::string makeTextContainer(std::size_t count, std::uint64_t seed);

// A well-formed image container of `count` items: mostly small 8-bit PCX sprites of 200 to
// 3,000 bytes, and now and then an item of 0 or 1 byte, which the export skips.
std::string makeImageContainer(std::size_t count, std::uint64_t seed);

// The 769-byte palette tail of a 256-colour PCX file, as palette.bin holds it.
std::string makePalette();

// What Save writes for an unedited container made here: all its bytes and one zero byte.
std::string savedFormOf(std::string_view container);

// Writes bytes to a file, replacing it. Throws std::runtime_error on failure.
void writeWholeFile(const std::string& path, std::string_view bytes);

// Reads a whole file. Throws std::runtime_error on failure.
std::string readWholeFile(const std::string& path);

}  // namespace zarn::bench
