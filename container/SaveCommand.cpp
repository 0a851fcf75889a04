#include <algorithm>

#include "Commands.h"
#include "ContainerSteps.h"
#include "ResError.h"
#include "ResFormat.h"

namespace zarn {

namespace {

// The output is written in pieces of this size, so a huge container needs no second copy of
// itself in memory.
constexpr std::size_t kWriteChunk = 1 << 20;

// The source's offset table is checked in blocks of this size.
constexpr std::int64_t kCheckBlock = 1 << 16;

// The output file name: the source's file name without its folder, in the export folder.
std::string outputPathFor(const std::string& sourceName, const ProgramFolders& folders) {
    const auto slash = sourceName.find_last_of(kPathSeparators);
    return folders.exportFolder +
           (slash == std::string::npos ? sourceName : sourceName.substr(slash + 1));
}

}  // namespace

void relayout(ItemTable& table) {
    auto& rows = table.rows;
    // A Save that failed while writing left every text ending in its added zero byte: take
    // those off again so that no text gets a second one.
    if (table.textsTerminated) {
        for (ItemRow& row : rows) {
            if (!row.text.empty() && row.text.back() == '\0') row.text.pop_back();
        }
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ItemRow& row = rows[r];
        row.text += '\0';
        row.size = static_cast<std::int32_t>(static_cast<std::uint32_t>(row.text.size()));
        row.filled |= ItemRow::SizeCell;
        if (r + 1 < rows.size()) {
            ItemRow& next = rows[r + 1];
            next.offset = r == 0 ? row.size : wrapAdd(row.offset, row.size);
            next.position = wrapAdd(row.position, row.size);
            next.filled |= ItemRow::OffsetCell | ItemRow::PositionCell;
        }
    }
    table.textsTerminated = true;
}

void copyHeaderFields(InputFile& source, OutputFile& output) {
    // One read for the three fields (type code, data start, entry 0); the fields it brought in
    // full are written in one piece, and a field cut short ends the copy.
    char bytes[kHeaderFieldsSize];
    const std::size_t got = source.readAt(0, bytes, sizeof bytes);
    std::size_t whole = 0;
    for (const std::size_t fieldEnd : {std::size_t{2}, std::size_t{6}, std::size_t{10}}) {
        if (got >= fieldEnd) whole = fieldEnd;
    }
    if (whole > 0) output.write(bytes, whole);
    if (whole < sizeof bytes) throw ResError(kStreamReadError);
}

void checkSourceUnchanged(InputFile& source, const ItemTable& table) {
    if (!table.listedFrom) return;
    const ListedHeader& listed = *table.listedFrom;
    Fingerprint now;
    std::string block;
    std::int64_t position = 0;
    while (position < listed.size) {
        block.resize(
            static_cast<std::size_t>(std::min<std::int64_t>(listed.size - position, kCheckBlock)));
        const std::size_t got = source.readAt(position, block.data(), block.size());
        now.add(std::string_view(block.data(), got));
        position += static_cast<std::int64_t>(got);
        if (got < block.size()) {
            // A short read of a file long enough is a failed read, not a changed file.
            if (source.size() >= listed.size) throw ResError(kStreamReadError);
            break;
        }
    }
    if (position < kHeaderFieldsSize) return;  // the header copy reports the short source
    if (position < listed.size || now.value() != listed.fingerprint) {
        throw sourceChanged(source.path());
    }
}

void writeItems(const ItemTable& table, OutputFile& output) {
    const auto& rows = table.rows;
    std::string chunk;
    const auto flushIfFull = [&] {
        if (chunk.size() >= kWriteChunk) {
            output.write(chunk.data(), chunk.size());
            chunk.clear();
        }
    };

    for (std::size_t r = 1; r < rows.size(); ++r) {
        appendI32(chunk, rows[r].offset);
        flushIfFull();
    }
    // The end entry. Row 1's Offset shows the data start and is never written: it counts as 0.
    // A table without items has no end entry at all.
    if (!rows.empty()) {
        const ItemRow& last = rows.back();
        appendI32(chunk, rows.size() == 1 ? last.size : wrapAdd(last.offset, last.size));
    }
    for (const ItemRow& row : rows) {
        // Texts may be large: write them straight through once the chunk has some weight.
        if (row.text.size() >= kWriteChunk) {
            output.write(chunk.data(), chunk.size());
            chunk.clear();
            output.write(row.text.data(), row.text.size());
            continue;
        }
        chunk += row.text;
        flushIfFull();
    }
    chunk += '\0';
    output.write(chunk.data(), chunk.size());
}

void writeContainer(InputFile& source, ItemTable& table, OutputFile& output) {
    copyHeaderFields(source, output);
    relayout(table);
    writeItems(table, output);
}

std::string saveContainer(const std::string& sourceName, const ProgramFolders& folders,
                          ItemTable& table, SourceHandle& sourceStream, FileSystem& fs) {
    if (!fs.isFile(sourceName)) throw NoSourceFile();

    // Written under a temporary name and put in place only when complete: a Save that fails
    // leaves the earlier output as it was. The checks that can refuse the output come first,
    // before anything is written.
    const auto output = fs.createReplacing(outputPathFor(sourceName, folders), sourceStream.get());

    sourceStream = fs.openRead(sourceName);
    checkSourceUnchanged(*sourceStream, table);
    writeContainer(*sourceStream, table, *output);
    output->commit();
    return output->path();
}

}  // namespace zarn
