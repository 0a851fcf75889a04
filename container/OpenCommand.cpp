#include <algorithm>
#include <charconv>
#include <new>

#include "Commands.h"
#include "ContainerSteps.h"
#include "ResError.h"
#include "ResFormat.h"

namespace zarn {

namespace {

void appendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void appendTraceLine(std::string& trace, std::string_view label, std::int64_t value) {
    trace += label;
    appendNumber(trace, value);
    trace += '\n';
}

// "Filling a row" sets Index, Offset and Position and clears the Size and text cells.
void fillRow(ItemRow& row, std::int32_t index, std::int32_t offset, std::int32_t position) {
    row.index = index;
    row.offset = offset;
    row.position = position;
    row.size = 0;
    row.filled = ItemRow::IndexCell | ItemRow::OffsetCell | ItemRow::PositionCell;
    row.text.clear();
}

const unsigned char* bytesAt(std::string_view container, std::size_t offset) {
    return reinterpret_cast<const unsigned char*>(container.data()) + offset;
}

}  // namespace

ProgramFolders ProgramFolders::at(std::string programFolder) {
    if (programFolder.empty() || programFolder.back() != '/') programFolder += '/';
    ProgramFolders folders;
    folders.exportFolder = programFolder + "dat/";
    folders.program = std::move(programFolder);
    return folders;
}

std::string readWholeFile(InputFile& file) {
    const std::int64_t size = file.size();
    std::string copy;
    try {
        copy.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        throw ResError(kOutOfMemory);
    } catch (const std::length_error&) {
        throw ResError(kOutOfMemory);
    }
    // All of it or an error: a copy cut short would give cut texts and a Save that loses them.
    if (file.readAt(0, copy.data(), copy.size()) != copy.size()) throw ResError(kStreamReadError);
    return copy;
}

void listItems(std::string_view container, ItemTable& table, std::string& trace) {
    if (container.size() < 2) throw ResError(kStreamReadError);
    const std::uint16_t typeCode = readU16(bytesAt(container, 0));
    trace.clear();
    appendTraceLine(trace, "TypeCode: ", typeCode);

    if (container.size() < 6) throw ResError(kStreamReadError);
    const std::int32_t dataStart = readI32(bytesAt(container, 2));
    appendTraceLine(trace, "Total Items: ", totalItemsFor(dataStart));
    appendTraceLine(trace, "First Item Pos: ", dataStart);

    if (table.rows.empty()) table.rows.resize(1);  // row 1 is filled even when hidden
    fillRow(table.rows[0], 0, dataStart, dataStart);

    if (container.size() < kHeaderFieldsSize) throw ResError(kStreamReadError);  // entry 0

    const std::int32_t count = std::max(itemCountFor(dataStart), 0);
    const std::size_t entriesEnd = kHeaderFieldsSize + 4 * static_cast<std::size_t>(count);
    // Checked before the row count changes: a hostile data start must not make us allocate
    // rows for entries the file does not have.
    if (entriesEnd > container.size()) throw ResError(kStreamReadError);
    table.rows.resize(static_cast<std::size_t>(count));
    trace.reserve(trace.size() + static_cast<std::size_t>(count) * 40);

    for (std::int32_t r = 1; r <= count; ++r) {
        const std::int32_t entry = readI32(bytesAt(container, kHeaderFieldsSize + 4 * (r - 1)));
        const std::int32_t entryPosition = wrapAdd(dataStart, entry);
        trace += "Next Item: Offset: ";
        appendNumber(trace, entry);
        trace += " Pos: ";
        appendNumber(trace, entryPosition);
        trace += '\n';

        ItemRow& row = table.rows[static_cast<std::size_t>(r - 1)];
        row.size = wrapSub(entryPosition, row.position);
        row.filled |= ItemRow::SizeCell;
        if (r < count) fillRow(table.rows[static_cast<std::size_t>(r)], r, entry, entryPosition);
    }
}

std::string itemText(std::string_view container, const ItemRow& row) {
    // Positions below 0 read from the start, beyond the end from the end.
    const auto start = static_cast<std::size_t>(
        std::clamp<std::int64_t>(row.position, 0, static_cast<std::int64_t>(container.size())));
    const auto wanted = static_cast<std::size_t>(std::max(row.size, 0));
    const std::size_t got = std::min(wanted, container.size() - start);
    if (got == 0) return {};
    return std::string(container.substr(start, got - 1));
}

void openContainer(const std::string& path, const ProgramFolders& folders, ItemTable& table,
                   std::string& trace, SourceHandle& sourceStream, FileSystem& fs) {
    table.headerLabelled = true;
    table.textsTerminated = false;

    // The old handle is closed only once the new one is open.
    sourceStream = fs.openRead(path);

    // Released when the command ends, however it ends.
    const std::string sourceCopy = readWholeFile(*sourceStream);
    listItems(sourceCopy, table, trace);

    const ContainerKind kind = kindOfFileName(path);
    for (ItemRow& row : table.rows) {
        exportItem(row.index, row.position, row.size, kind, *sourceStream, folders, fs);
        if (kind == ContainerKind::Text) row.text = itemText(sourceCopy, row);
    }
}

}  // namespace zarn
