/*
 * Serves a container's items on demand: the offset table gives each row's position and size, and
 * the bytes come through one read-ahead buffer kept between calls. Reading rows in file order
 * makes the best use of that buffer. Rows should pass readable() first, since bytes missing from
 * the file end a read with ResError.
 */
#include "ContainerRows.h"

#include <algorithm>

#include "ResError.h"

namespace zarn {

namespace {

constexpr std::size_t kReadAhead = std::size_t{1} << 20;

}  // namespace

ContainerRows::ContainerRows(InputFile& source, ContainerKind kind)
    : source_(source), kind_(kind), fileSize_(source.size()), offsets_(source) {}

std::size_t ContainerRows::count() const {
    // Cut short after the data start, the Open lists row 0 without its size.
    if (!offsets_.complete()) return offsets_.hasDataStart() ? 1 : 0;
    return static_cast<std::size_t>(offsets_.itemCount());
}

bool ContainerRows::readable(const ItemRow& row) const {
    return isItemReadable(kind_, row.position, row.size, fileSize_);
}

std::size_t ContainerRows::firstUnreadableFrom(std::size_t r) const {
    const std::size_t rows = count();
    while (r < rows && readable(row(r))) ++r;
    return r;
}

std::string ContainerRows::text(const ItemRow& row) {
    // readText's one piece, read straight into the result.
    std::string text;
    // A size of zero or less gives an empty text; subtracting one regardless would convert to a
    // huge count.
    read(row.position, static_cast<std::size_t>(row.size > 0 ? row.size - 1 : 0), text);
    return text;
}

void ContainerRows::read(std::int64_t position, std::size_t count, std::string& out) {
    const std::int64_t cacheEnd = cacheStart_ + static_cast<std::int64_t>(cache_.size());
    // A refill starts at the requested position. With bytes 0 to 1,048,575 held, 100 bytes from
    // 1,048,500 would end at 1,048,600, so the buffer is reloaded from 1,048,500.
    if (count <= kReadAhead &&
        (position < cacheStart_ || position + static_cast<std::int64_t>(count) > cacheEnd)) {
        cache_.resize(kReadAhead);
        // Shrunk to the bytes really read, which the range check below depends on near the end of
        // the file.
        cache_.resize(source_.readAt(position, cache_.data(), kReadAhead));
        cacheStart_ = position;
    }
    if (count <= kReadAhead) {
        const auto from = static_cast<std::size_t>(position - cacheStart_);
        if (from + count > cache_.size()) throw ResError(kStreamReadError);
        out.assign(cache_, from, count);
        return;
    }
    // Longer texts bypass the buffer and leave its contents valid for later calls.
    try {
        out.resize(count);
    } catch (const std::bad_alloc&) {
        throw ResError(kOutOfMemory);
    }
    if (source_.readAt(position, out.data(), count) != count) throw ResError(kStreamReadError);
}

}  // namespace zarn
