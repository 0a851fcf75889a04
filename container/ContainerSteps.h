#pragma once

// The steps the Open and Save commands are made of, for callers that need the container's
// reading and writing without the window's command around it (the export, the held source).

#include <cstdint>
#include <string>
#include <string_view>

#include "FileSystem.h"
#include "ItemTable.h"

namespace zarn {

// A running FNV-1a fingerprint of bytes, for ListedHeader.
class Fingerprint {
public:
    void add(std::string_view bytes) {
        for (const char byte : bytes) {
            value_ = (value_ ^ static_cast<unsigned char>(byte)) * 0x100000001b3ULL;
        }
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

// The whole file in memory. Throws ResError(kOutOfMemory) when it does not fit,
// ResError(kStreamReadError) when it cannot be read.
std::string readWholeFile(InputFile& file);

// Reads the type code, data start and offset table from the container's bytes into the table
// and the trace: sets the row count and every row's Index, Offset, Position and Size, clears the
// texts, and once the whole offset table is read, the table's listedFrom. Throws
// ResError(kStreamReadError) where the bytes run out; a data start implying more entries than
// the bytes hold fails before the row count changes.
void listItems(std::string_view container, ItemTable& table, std::string& trace);

// The text of a listed item: its Size bytes from its Position (fewer if the container ends
// first), less the last byte.
std::string itemText(std::string_view container, const ItemRow& row);

// Checks, before a Save writes anything, that the reopened source still holds the header fields
// and offset table its rows were listed from: otherwise the header it would copy does not fit
// the listed texts. Throws sourceChanged(source's path) when it does not (another program
// rewrote it), ResError(kStreamReadError) when it cannot be read. A source too short for the
// header fields passes: copying them reports it. A table not listed from a container passes.
void checkSourceUnchanged(InputFile& source, const ItemTable& table);

// Appends the terminating zero byte to every text and lays the items out anew: sizes, and from
// row 2 on offsets and positions. Row 1 keeps its Offset and Position (the data start).
void relayout(ItemTable& table);

// Copies the type code, data start and entry 0 from the source to the output, each field read
// in full before it is written. Throws ResError(kStreamReadError) for a short source, once the
// fields before the short one are written.
void copyHeaderFields(InputFile& source, OutputFile& output);

// Writes what follows the copied header fields of a relaid-out table: entries 1 to N-1, the end
// entry, the texts (each with its zero byte) and one final zero byte.
void writeItems(const ItemTable& table, OutputFile& output);

}  // namespace zarn
