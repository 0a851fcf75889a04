// The Open command on arbitrary bytes chosen as an image container.
#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarn::fuzz::MemoryProgram program;
    zarn::fuzz::openChecked(program, "/games/gamepic.res",
                            {reinterpret_cast<const char*>(data), size});
    return 0;
}
