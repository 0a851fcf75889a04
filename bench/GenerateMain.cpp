// resbench-gen: writes the benchmark containers and the palette file.
//
//   resbench-gen text OUT.res N [SEED]    N texts of 5 to 60 bytes
//   resbench-gen image OUT.res N [SEED]   N small PCX sprites (a few of 0 or 1 byte)
//   resbench-gen palette OUT.bin          the 769-byte palette tail
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "ContainerGenerator.h"

namespace {

int usage() {
    std::cerr << "usage: resbench-gen text|image OUT.res N [SEED] | palette OUT.bin\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zarn::bench;
    if (argc < 3) return usage();
    const std::string what = argv[1];
    const std::string out = argv[2];
    try {
        if (what == "palette") {
            writeWholeFile(out, makePalette());
            return 0;
        }
        if ((what != "text" && what != "image") || argc < 4) return usage();
        char* end = nullptr;
        const unsigned long long count = std::strtoull(argv[3], &end, 10);
        if (*end != '\0' || count > 50'000'000) return usage();
        const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
        writeWholeFile(
            out, what == "text" ? makeTextContainer(count, seed) : makeImageContainer(count, seed));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "resbench-gen: " << error.what() << "\n";
        return 1;
    }
}
