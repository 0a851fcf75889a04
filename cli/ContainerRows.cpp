#include "ContainerRows.h"

#include <algorithm>

#include "ResError.h"

namespace zarn {

namespace {

constexpr std::size_t kReadAhead = std::size_t{1} << 20;

}  // namespace

ContainerRows::ContainerRows(InputFile& source, ContainerKind kind)
    : source_(source), kind_(kind), fileSize_(source.size()) {
    // The same steps and checks as the Open's listing, on the file instead of a copy.
    unsigned char header[kHeaderFieldsSize] = {};
    const std::size_t got = source_.readAt(0, header, sizeof header);
    if (got < 6) {
        complete_ = false;
        return;
    }
    dataStart_ = readI32(header + 2);
    if (got < sizeof header) {
        complete_ = false;
        count_ = 1;  // row 0, without its size
        return;
    }
    const auto count = static_cast<std::size_t>(std::max(itemCountFor(dataStart_), 0));
    if (kHeaderFieldsSize + 4 * static_cast<std::int64_t>(count) > fileSize_) {
        complete_ = false;
        count_ = 1;
        return;
    }
    std::string table;
    read(kHeaderFieldsSize, 4 * count, table);
    if (table.size() != 4 * count) throw ResError(kStreamReadError);
    entries_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        entries_[i] = readI32(reinterpret_cast<const unsigned char*>(table.data()) + 4 * i);
    }
    count_ = count;
}

ItemRow ContainerRows::row(std::size_t r) const {
    ItemRow row;
    row.index = static_cast<std::int32_t>(r);
    row.offset = r == 0 ? dataStart_ : entries_[r - 1];
    row.position = r == 0 ? dataStart_ : wrapAdd(dataStart_, entries_[r - 1]);
    row.filled = ItemRow::IndexCell | ItemRow::OffsetCell | ItemRow::PositionCell;
    if (r < entries_.size()) {
        row.size = wrapSub(wrapAdd(dataStart_, entries_[r]), row.position);
        row.filled |= ItemRow::SizeCell;
    }
    return row;
}

bool ContainerRows::readable(const ItemRow& row) const {
    return isItemReadable(kind_, row.position, row.size, fileSize_);
}

std::size_t ContainerRows::firstUnreadableFrom(std::size_t r) const {
    while (r < count_ && readable(row(r))) ++r;
    return r;
}

std::string ContainerRows::text(const ItemRow& row) {
    // readText's one piece, read straight into the result.
    std::string text;
    read(row.position, static_cast<std::size_t>(row.size > 0 ? row.size - 1 : 0), text);
    return text;
}

void ContainerRows::read(std::int64_t position, std::size_t count, std::string& out) {
    const std::int64_t cacheEnd = cacheStart_ + static_cast<std::int64_t>(cache_.size());
    if (count <= kReadAhead &&
        (position < cacheStart_ || position + static_cast<std::int64_t>(count) > cacheEnd)) {
        cache_.resize(kReadAhead);
        cache_.resize(source_.readAt(position, cache_.data(), kReadAhead));
        cacheStart_ = position;
    }
    if (count <= kReadAhead) {
        const auto from = static_cast<std::size_t>(position - cacheStart_);
        if (from + count > cache_.size()) throw ResError(kStreamReadError);
        out.assign(cache_, from, count);
        return;
    }
    try {
        out.resize(count);
    } catch (const std::bad_alloc&) {
        throw ResError(kOutOfMemory);
    }
    if (source_.readAt(position, out.data(), count) != count) throw ResError(kStreamReadError);
}

}  // namespace zarn
