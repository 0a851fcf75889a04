#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "FileSystem.h"
#include "ItemTable.h"
#include "OffsetTable.h"
#include "ResFormat.h"

namespace zarn {

// A container's rows as the window's Open lists them, read from the file one at a time: only
// the offset table is held (4 bytes an item, read by the Open's OffsetTable), never the whole
// file, so that listing or exporting a container needs little more memory than its largest
// text.
class ContainerRows {
public:
    // Reads the header and the offset table. Never throws for a container cut short: see
    // complete() and count().
    ContainerRows(InputFile& source, ContainerKind kind);

    // False when the header or offset table is cut short: the Open would end with "Stream read
    // error" after listing count() rows (none, or row 0 without its size).
    bool complete() const { return offsets_.complete(); }
    std::size_t count() const;
    ItemRow row(std::size_t r) const { return offsets_.row(r); }

    // Whether the item's bytes are all in the file, where the Open reads them (every text; an
    // image longer than one byte). An unreadable item ends the Open with "Stream read error".
    bool readable(const ItemRow& row) const;
    // The first unreadable row from r on, or count().
    std::size_t firstUnreadableFrom(std::size_t r) const;

    // The text of a readable row as the Open fills it (its bytes less the last), in pieces of
    // at most pieceSize bytes: piece(bytes, last).
    template <typename OnPiece>
    void readText(const ItemRow& row, std::size_t pieceSize, OnPiece piece);
    // The whole text of a readable row.
    std::string text(const ItemRow& row);

    std::int64_t fileSize() const { return fileSize_; }
    std::int32_t dataStart() const { return offsets_.dataStart(); }

private:
    void read(std::int64_t position, std::size_t count, std::string& out);

    InputFile& source_;
    ContainerKind kind_;
    std::int64_t fileSize_ = 0;
    OffsetTable offsets_;
    // Read ahead, so that many small texts do not cost a system call each.
    std::string cache_;
    std::int64_t cacheStart_ = 0;
};

template <typename OnPiece>
void ContainerRows::readText(const ItemRow& row, std::size_t pieceSize, OnPiece piece) {
    const std::int64_t length = row.size > 0 ? row.size - 1 : 0;
    std::string bytes;
    std::int64_t done = 0;
    do {
        const std::size_t step = std::min(static_cast<std::size_t>(length - done), pieceSize);
        read(std::int64_t{row.position} + done, step, bytes);
        done += static_cast<std::int64_t>(step);
        piece(std::string_view(bytes), done == length);
    } while (done < length);
}

}  // namespace zarn
