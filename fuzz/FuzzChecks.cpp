/*
 * Puts the input into the in-memory file system, runs the Open command on it and compares what
 * that leaves behind with the input itself. A refused Open is held to the checks on source, open
 * files and row count; a completed one also has its rows and exports compared. The expected item
 * bytes are cut from the input by each row's position and size, so a wrong export cannot vouch for
 * itself.
 */
#include "FuzzChecks.h"

#include <cstdio>

#include "ResError.h"
#include "ResFormat.h"

namespace zarn::fuzz {

namespace {

std::string exportPath(const MemoryProgram& program, const ItemRow& row, ContainerKind kind) {
    char number[16];
    // Pads to at least four digits, so row 7 of a text container is looked up as 0007.txt.
    std::snprintf(number, sizeof number, "%.4d", row.index);
    return program.folders.exportFolder + number + (kind == ContainerKind::Text ? ".txt" : ".pcx");
}

// The item's bytes as the file holds them, or nothing if they are not all there. An empty item
// needs no byte of the file, wherever it is, unless it lies before the file's start.
std::optional<std::string> itemBytes(std::string_view bytes, const ItemRow& row) {
    const auto start = static_cast<std::int64_t>(row.position);
    if (start >= 0 && row.size == 0) return std::string();
    // Added in 64 bits, so a position and size near the 32-bit limits cannot wrap round and pass
    // the bounds test.
    const auto end = start + row.size;
    if (start < 0 || row.size < 0 || end > static_cast<std::int64_t>(bytes.size())) {
        return std::nullopt;
    }
    return std::string(
        bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(row.size)));
}

}  // namespace

std::string openChecked(MemoryProgram& program, const std::string& path, std::string_view bytes) {
    program.fs.put(path, std::string(bytes));
    std::string error;
    try {
        openContainer(path, program.folders, program.table, program.trace, program.source,
                      program.fs);
    } catch (const ResError& e) {
        // Only ResError counts as a refusal; any other exception leaves this function and ends the
        // fuzz run.
        error = e.what();
    }

    FUZZ_CHECK(error.empty() || error == kStreamReadError);
    FUZZ_CHECK(program.fs.contents(path) == std::string(bytes));
    FUZZ_CHECK(program.source != nullptr && program.source->path() == path);
    FUZZ_CHECK(program.fs.openFiles() == 1);
    FUZZ_CHECK(program.table.rows.size() <= bytes.size() / 4 + 1);

    if (error.empty()) {
        const ContainerKind kind = kindOfFileName(path);
        const std::string palette = test::pcxPalette();
        for (const ItemRow& row : program.table.rows) {
            // Image rows of one byte or less, negative sizes included, are passed over before
            // itemBytes could reject them.
            if (kind == ContainerKind::Image && row.size <= 1) continue;
            const auto item = itemBytes(bytes, row);
            FUZZ_CHECK(item.has_value());
            const auto exported = program.fs.contents(exportPath(program, row, kind));
            if (kind == ContainerKind::Text) {
                FUZZ_CHECK(exported == *item);
                // The last byte is dropped whatever it is: an unterminated "Hello" must show as
                // "Hell".
                FUZZ_CHECK(row.text == item->substr(0, item->empty() ? 0 : item->size() - 1));
            } else {
                FUZZ_CHECK(exported == *item + palette);
                FUZZ_CHECK(row.text.empty());
            }
        }
    }
    return error;
}

}  // namespace zarn::fuzz
