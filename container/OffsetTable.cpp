/*
 * Decodes a container's header fields and offset table from memory or a file, and derives the
 * listed rows from them. Both constructors pass the first bytes to takeHeader, which sets the item
 * count that size() needs, and mark the table complete only if the source is long enough for it.
 * The numbers are then decoded from the views on demand.
 */
#include "OffsetTable.h"

#include <algorithm>

#include "ResError.h"
#include "ResFormat.h"

namespace zarn {

namespace {

const unsigned char* bytesOf(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

}  // namespace

void OffsetTable::takeHeader(std::string_view bytes) {
    header_ = bytes.substr(0, kHeaderFieldsSize);
    // Clamped at 0, as a negative count would become a huge length in the size_t casts.
    if (hasDataStart()) itemCount_ = std::max(itemCountFor(dataStart()), 0);
}

OffsetTable::OffsetTable(std::string_view container) {
    takeHeader(container);
    if (header_.size() < static_cast<std::size_t>(kHeaderFieldsSize)) return;
    if (size() > static_cast<std::int64_t>(container.size())) return;
    entries_ = container.substr(kHeaderFieldsSize, 4 * static_cast<std::size_t>(itemCount_));
    complete_ = true;
}

OffsetTable::OffsetTable(InputFile& file) {
    const std::int64_t fileSize = file.size();
    owned_.resize(kHeaderFieldsSize);
    // Cut to the bytes really read, so a short file shows as a short header.
    owned_.resize(file.readAt(0, owned_.data(), owned_.size()));
    takeHeader(owned_);
    if (header_.size() < static_cast<std::size_t>(kHeaderFieldsSize) || size() > fileSize) return;
    const auto tableSize = 4 * static_cast<std::size_t>(itemCount_);
    owned_.resize(kHeaderFieldsSize + tableSize);
    if (file.readAt(kHeaderFieldsSize, owned_.data() + kHeaderFieldsSize, tableSize) !=
        tableSize) {
        throw ResError(kStreamReadError);
    }
    // The string may have moved while it grew.
    header_ = std::string_view(owned_).substr(0, kHeaderFieldsSize);
    entries_ = std::string_view(owned_).substr(kHeaderFieldsSize);
    complete_ = true;
}

std::uint16_t OffsetTable::typeCode() const {
    return hasTypeCode() ? readU16(bytesOf(header_)) : 0;
}

std::int32_t OffsetTable::dataStart() const {
    return hasDataStart() ? readI32(bytesOf(header_) + 2) : 0;
}

std::int64_t OffsetTable::size() const {
    return kHeaderFieldsSize + 4 * static_cast<std::int64_t>(itemCount_);
}

// Unchecked: k = 1 reads bytes 0 to 3 of entries_, and k = 0 would read before them.
std::int32_t OffsetTable::entry(std::size_t k) const {
    return readI32(bytesOf(entries_) + 4 * (k - 1));
}

ItemRow OffsetTable::row(std::size_t r) const {
    const std::int32_t start = dataStart();
    ItemRow row;
    row.index = static_cast<std::int32_t>(r);
    row.offset = r == 0 ? start : entry(r);
    row.position = r == 0 ? start : wrapAdd(start, entry(r));
    row.filled = ItemRow::IndexCell | ItemRow::OffsetCell | ItemRow::PositionCell;
    if (complete_ && r < static_cast<std::size_t>(itemCount_)) {
        // With start 30 and entries 100 and 250, row 1 has Position 130 and Size 280 - 130 = 150;
        // a falling entry gives a negative Size.
        row.size = wrapSub(wrapAdd(start, entry(r + 1)), row.position);
        row.filled |= ItemRow::SizeCell;
    }
    return row;
}

}  // namespace zarn
