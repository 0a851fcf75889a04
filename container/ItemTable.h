#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// One listed item: the cells of one table row below the header. A number cell can be empty
// (a row the command cleared and did not finish); an empty cell shows nothing.
struct ItemRow {
    enum Cell : std::uint8_t { IndexCell = 1, OffsetCell = 2, PositionCell = 4, SizeCell = 8 };

    std::int32_t index = 0;
    std::int32_t offset = 0;
    std::int32_t position = 0;
    std::int32_t size = 0;
    std::uint8_t filled = 0;  // Cell bits of the number cells that hold a value
    std::string text;         // raw bytes in the container's code page, never converted

    bool has(Cell cell) const { return (filled & cell) != 0; }
};

inline constexpr std::array<std::string_view, 4> kColumnLabels = {"Index", "Offset", "Position",
                                                                  "Size"};

// The header fields and offset table that rows were listed from: their length and a
// fingerprint of their bytes (FNV-1a, 64 bits), so that a Save can tell whether the container
// still holds them.
struct ListedHeader {
    std::int64_t size = 0;
    std::uint64_t fingerprint = 0;
    bool operator==(const ListedHeader&) const = default;
};

// What the item table holds between commands. The window's model wraps it without copying.
struct ItemTable {
    bool headerLabelled = false;            // the header row shows kColumnLabels
    std::vector<ItemRow> rows = std::vector<ItemRow>(1);  // table rows 1.. (one empty at start)
    // Set once a Save has appended the zero byte to every text; a Save retried after a failed
    // write takes them off first, so no text ever gets a second one. An Open clears it.
    bool textsTerminated = false;
    // False for the rows of an image container: their text cells take no typing.
    bool textsEditable = true;
    // Set once the rows are listed from a container's header and offset table; cleared when
    // listing starts. A table that was not listed from a container has none.
    std::optional<ListedHeader> listedFrom;

    int rowCount() const { return static_cast<int>(rows.size()) + 1; }  // with the header row
};

}  // namespace zarn
