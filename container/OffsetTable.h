#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FileSystem.h"
#include "ItemTable.h"

namespace zarn {

// The header fields and offset table of a container, read as far as its bytes go: the one
// reader of them, for the Open's listing and for restext. The rows it gives are the rows the
// Open lists (index, offset, position, size), with every number computed the format's way.
class OffsetTable {
public:
    // From the container's bytes in memory. Keeps a view of them: they must outlive the table.
    explicit OffsetTable(std::string_view container);
    // From the file: its header fields, then the whole offset table in one read, but only when
    // the file's length shows that it is all there (a hostile data start costs nothing).
    // Throws ResError(kStreamReadError) when a read fails.
    explicit OffsetTable(InputFile& file);

    OffsetTable(const OffsetTable&) = delete;
    OffsetTable& operator=(const OffsetTable&) = delete;

    // How far the bytes go: the type code (2 bytes), the data start (6 bytes), and complete():
    // the header fields (10 bytes) and every entry the data start implies.
    bool hasTypeCode() const { return header_.size() >= 2; }
    bool hasDataStart() const { return header_.size() >= 6; }
    bool complete() const { return complete_; }

    // 0 when the bytes do not reach them.
    std::uint16_t typeCode() const;
    std::int32_t dataStart() const;
    // N: the rows the data start implies, 0 when it implies none.
    std::int32_t itemCount() const { return itemCount_; }
    // The length of the header fields and the offset table: 10 + 4N.
    std::int64_t size() const;

    // Entry k (1 <= k <= N) of a complete table: entry k < N starts item k, entry N ends the
    // last item, each relative to the data start.
    std::int32_t entry(std::size_t k) const;
    // Row r (0-based) as the Open lists it: Index r; Offset and Position the data start for
    // row 0, else entry r and the data start plus it; Size up to the next entry. Row 0 can be
    // asked for once the data start is there; it has a Size (SizeCell) only in a complete table.
    ItemRow row(std::size_t r) const;

private:
    void takeHeader(std::string_view bytes);

    std::string owned_;        // what was read from a file
    std::string_view header_;  // the header fields, as far as there are (at most 10 bytes)
    std::string_view entries_;  // entries 1 to N, in a complete table
    std::int32_t itemCount_ = 0;
    bool complete_ = false;
};

}  // namespace zarn
