#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <charconv>
#include <new>

#include "Commands.h"
#include "ContainerSteps.h"
#include "ExportIndex.h"
#include "OffsetTable.h"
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

#ifdef _WIN32
std::uintptr_t pageSize() {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return info.dwPageSize;
}

// The pages' contents are no longer wanted: the system may drop them instead of keeping them.
void forgetPages(void* start, std::size_t length) {
    ::VirtualAlloc(start, length, MEM_RESET, PAGE_READWRITE);
}
#else
std::uintptr_t pageSize() { return static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)); }

void forgetPages(void* start, std::size_t length) { ::madvise(start, length, MADV_DONTNEED); }
#endif

// The copy's memory is handed back in steps of at least this size.
constexpr std::uintptr_t kReleaseStep = std::uintptr_t{1} << 20;

// Hands the whole pages of `copy` below `end` back to the system, from `released` on (where the
// last call stopped). Their bytes must not be read again; the string itself stays valid and is
// freed as usual.
void releasePagesBelow(std::string& copy, std::int64_t end, std::uintptr_t& released) {
    static const std::uintptr_t page = pageSize();
    const auto start = reinterpret_cast<std::uintptr_t>(copy.data());
    const std::uintptr_t from = std::max(released, (start + page - 1) & ~(page - 1));
    const auto below = static_cast<std::uintptr_t>(
        std::clamp<std::int64_t>(end, 0, static_cast<std::int64_t>(copy.size())));
    const std::uintptr_t to = (start + below) & ~(page - 1);
    if (to < from + kReleaseStep) return;
    forgetPages(reinterpret_cast<void*>(from), to - from);
    released = to;
}

}  // namespace

ProgramFolders ProgramFolders::at(std::string programFolder) {
    if (programFolder.empty() || !isPathSeparator(programFolder.back())) {
        programFolder += kPathSeparator;
    }
    ProgramFolders folders;
    folders.exportFolder = programFolder + "dat" + kPathSeparator;
    folders.paletteFile = programFolder + "palette.bin";
    folders.program = std::move(programFolder);
    return folders;
}

std::string readWholeFile(InputFile& file) {
    const std::int64_t size = file.size();
    // No allocator serves a request beyond the address space (1 TiB here, well above any real
    // container); some end the process instead of failing, so such a size is refused up front.
    constexpr std::int64_t kLargestCopy = std::int64_t{1} << 40;
    if (size > kLargestCopy) throw ResError(kOutOfMemory);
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
    table.listedFrom.reset();
    const OffsetTable offsets(container);
    if (!offsets.hasTypeCode()) throw ResError(kStreamReadError);
    trace.clear();
    appendTraceLine(trace, "TypeCode: ", offsets.typeCode());

    if (!offsets.hasDataStart()) throw ResError(kStreamReadError);
    const std::int32_t dataStart = offsets.dataStart();
    appendTraceLine(trace, "Total Items: ", totalItemsFor(dataStart));
    appendTraceLine(trace, "First Item Pos: ", dataStart);

    if (table.rows.empty()) table.rows.resize(1);  // row 1 is filled even when hidden
    fillRow(table.rows[0], 0, dataStart, dataStart);

    // Entry 0, or entries the file does not have: checked before the row count changes, so
    // that a hostile data start cannot make us allocate rows for them.
    if (!offsets.complete()) throw ResError(kStreamReadError);
    const std::int32_t count = offsets.itemCount();
    table.rows.resize(static_cast<std::size_t>(count));
    // The longest line: "Next Item: Offset: " and " Pos: " with two 11-character numbers.
    trace.reserve(trace.size() + static_cast<std::size_t>(count) * 48);

    for (std::int32_t r = 1; r <= count; ++r) {
        const std::int32_t entry = offsets.entry(static_cast<std::size_t>(r));
        trace += "Next Item: Offset: ";
        appendNumber(trace, entry);
        trace += " Pos: ";
        appendNumber(trace, wrapAdd(dataStart, entry));
        trace += '\n';

        ItemRow& row = table.rows[static_cast<std::size_t>(r - 1)];
        const ItemRow listed = offsets.row(static_cast<std::size_t>(r - 1));
        row.size = listed.size;
        row.filled |= ItemRow::SizeCell;
        if (r < count) {
            const ItemRow next = offsets.row(static_cast<std::size_t>(r));
            fillRow(table.rows[static_cast<std::size_t>(r)], next.index, next.offset,
                    next.position);
        }
    }
    Fingerprint listed;
    listed.add(container.substr(0, static_cast<std::size_t>(offsets.size())));
    table.listedFrom = ListedHeader{offsets.size(), listed.value()};
}

std::string itemText(std::string_view container, const ItemRow& row) {
    // Positions below 0 read from the start, beyond the end from the end.
    const auto start = static_cast<std::size_t>(
        std::clamp<std::int64_t>(row.position, 0, static_cast<std::int64_t>(container.size())));
    const auto wanted = static_cast<std::size_t>(std::max(row.size, 0));
    const std::size_t got = std::min(wanted, container.size() - start);
    if (got == 0) return {};
    // Room for the zero byte that Save appends, so that it does not move every text.
    std::string text;
    text.reserve(got);
    text.assign(container.substr(start, got - 1));
    return text;
}

void readContainer(InputFile& source, ContainerKind kind, ItemTable& table, std::string& trace) {
    const std::string copy = readWholeFile(source);
    listItems(copy, table, trace);
    for (ItemRow& row : table.rows) {
        // The items the export would read, and refuse when their bytes are not all there.
        if (!isItemReadable(kind, row.position, row.size, std::ssize(copy)))
            throw ResError(kStreamReadError);
        if (kind == ContainerKind::Text) row.text = itemText(copy, row);
    }
}

void openContainer(const std::string& path, const ProgramFolders& folders, ItemTable& table,
                   std::string& trace, SourceHandle& sourceStream, FileSystem& fs) {
    table.headerLabelled = true;
    table.textsEditable = kindOfFileName(path) == ContainerKind::Text;
    table.textsTerminated = false;

    // The old handle is closed only once the new one is open.
    sourceStream = fs.openRead(path);

    // Released when the command ends, however it ends.
    std::string sourceCopy = readWholeFile(*sourceStream);
    listItems(sourceCopy, table, trace);

    const ContainerKind kind = kindOfFileName(path);
    auto& rows = table.rows;
    // Rows in the order of their Positions (as in every well-formed container) cut no text
    // from below the next row's Position: the copy's pages below it can go. The copy has then
    // given back its memory by the time the texts hold theirs, and the two never add up.
    const bool ascending =
        std::is_sorted(rows.begin(), rows.end(),
                       [](const auto& a, const auto& b) { return a.position < b.position; });
    std::uintptr_t released = 0;
    ItemExporter exporter(kind, *sourceStream, folders, fs);
    // The folder is held from before the index is emptied, so that another running copy never
    // sees this export's index change.
    const auto firstExported = std::find_if(rows.begin(), rows.end(), [kind](const ItemRow& row) {
        return isExported(kind, row.size);
    });
    if (firstExported != rows.end()) exporter.holdFolderFrom(firstExported->index);
    // The folder's index: emptied now, written once every item is exported.
    ExportIndexFile index(folders.exportFolder,
                          {std::string(fileNameOf(path)), std::ssize(sourceCopy),
                           table.listedFrom->fingerprint},
                          kind, rows, sourceStream.get(), fs);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        exporter.exportItem(rows[r].index, rows[r].position, rows[r].size);
        if (kind != ContainerKind::Text) continue;
        rows[r].text = itemText(sourceCopy, rows[r]);
        if (ascending && r + 1 < rows.size()) {
            releasePagesBelow(sourceCopy, rows[r + 1].position, released);
        }
    }
    index.finish();
}

}  // namespace zarn
