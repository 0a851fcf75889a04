// The Open command followed by Save without edits, on arbitrary bytes chosen as a text
// container. Beyond what every Open promises: a Save never fails after a completed Open in
// memory; a well-formed container comes back byte for byte up to the end of its last item, then
// one zero byte; whatever was read, what Save writes is well formed and opens again with the
// same texts.
#include <optional>

#include "FuzzChecks.h"
#include "ResError.h"
#include "ResFormat.h"

namespace {

using namespace zarn;

const std::string kSource = "/games/gametext.res";

// What an unedited Save writes for a well-formed container (data start 10 + 4N, every item at
// least its zero byte long, directly after the one before, ending in a zero byte, inside the
// file); nothing for any other.
std::optional<std::string> roundTripOf(std::string_view bytes) {
    if (bytes.size() < kHeaderFieldsSize) return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::int64_t dataStart = readI32(data + 2);
    const std::int64_t count = (dataStart - 10) / 4;
    if (count < 0 || dataStart != 10 + 4 * count) return std::nullopt;
    if (static_cast<std::int64_t>(bytes.size()) < dataStart) return std::nullopt;
    std::int64_t start = 0;
    for (std::int64_t k = 1; k <= count; ++k) {
        const std::int64_t end = readI32(data + 10 + 4 * (k - 1));
        if (end <= start || dataStart + end > static_cast<std::int64_t>(bytes.size())) {
            return std::nullopt;
        }
        if (bytes[static_cast<std::size_t>(dataStart + end - 1)] != '\0') return std::nullopt;
        start = end;
    }
    return std::string(bytes.substr(0, static_cast<std::size_t>(dataStart + start))) + '\0';
}

std::string save(fuzz::MemoryProgram& program) {
    try {
        return saveContainer(kSource, program.folders, program.table, program.source, program.fs);
    } catch (const ResError& error) {
        return std::string("!") + error.what();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::MemoryProgram program;
    const bool opened = fuzz::openChecked(program, kSource, bytes).empty();

    // After a failed Open the window refuses Save; the library must still survive one.
    const std::string outputPath = save(program);
    FUZZ_CHECK(program.fs.contents(kSource) == std::string(bytes));
    FUZZ_CHECK(program.fs.openFiles() == 1);
    if (!opened) return 0;

    FUZZ_CHECK(outputPath == program.folders.exportFolder + "gametext.res");
    const std::string output = *program.fs.contents(outputPath);
    if (const auto expected = roundTripOf(bytes)) FUZZ_CHECK(output == *expected);

    for (const ItemRow& row : program.table.rows) {
        FUZZ_CHECK(!row.text.empty() && row.text.back() == '\0');
    }
    const auto count = static_cast<std::int64_t>(program.table.rows.size());
    if (readI32(data + 2) != 10 + 4 * count) return 0;  // only then does the header fit the items

    FUZZ_CHECK(roundTripOf(output) == output);
    fuzz::MemoryProgram again;
    FUZZ_CHECK(fuzz::openChecked(again, kSource, output).empty());
    FUZZ_CHECK(again.table.rows.size() == program.table.rows.size());
    for (std::size_t r = 0; r < again.table.rows.size(); ++r) {
        FUZZ_CHECK(again.table.rows[r].text + '\0' == program.table.rows[r].text);
    }
    return 0;
}
