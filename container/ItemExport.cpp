#include <algorithm>
#include <cstdio>

#include "Commands.h"
#include "ResError.h"

namespace zarn {

std::string exportFileName(std::int32_t index, ContainerKind kind) {
    char name[24];
    std::snprintf(name, sizeof name, "%.4d%s", index,  // at least four digits
                  kind == ContainerKind::Text ? ".txt" : ".pcx");
    return name;
}

ItemExporter::ItemExporter(ContainerKind kind, InputFile& source, const ProgramFolders& folders,
                           FileSystem& fs)
    : kind_(kind), source_(source), folders_(folders), fs_(fs), path_(folders.exportFolder) {}

// Copies `size` bytes from `from` at `position` to `to`, block by block. A block is written
// only when it was read in full, so a short read leaves the whole blocks before it.
void ItemExporter::copyBlocks(InputFile& from, std::int64_t position, std::int64_t size,
                              OutputFile& to) {
    while (size > 0) {
        const auto block = static_cast<std::size_t>(
            std::min<std::int64_t>(size, static_cast<std::int64_t>(kExportBlockSize)));
        if (buffer_.size() < block) buffer_.resize(block);
        if (from.readAt(position, buffer_.data(), block) != block) {
            throw ResError(kStreamReadError);
        }
        to.write(buffer_.data(), block);
        position += static_cast<std::int64_t>(block);
        size -= static_cast<std::int64_t>(block);
    }
}

void ItemExporter::exportItem(std::int32_t index, std::int32_t position, std::int32_t size) {
    // Images of 0 or 1 bytes carry no picture: no file, and an old one of that name stays.
    if (!isExported(kind_, size)) return;

    path_.resize(folders_.exportFolder.size());
    path_ += exportFileName(index, kind_);

    const auto output = fs_.create(path_, &source_);
    // A negative size (entries out of order) or a position before the file's start cannot be
    // read: refused like a read past the end, leaving the file empty.
    if (size < 0 || position < 0) throw ResError(kStreamReadError);

    copyBlocks(source_, position, size, *output);

    if (kind_ == ContainerKind::Image) {
        const auto palette = fs_.openRead(folders_.paletteFile);
        copyBlocks(*palette, 0, palette->size(), *output);
    }
}

void exportItem(std::int32_t index, std::int32_t position, std::int32_t size, ContainerKind kind,
                InputFile& source, const ProgramFolders& folders, FileSystem& fs) {
    ItemExporter(kind, source, folders, fs).exportItem(index, position, size);
}

}  // namespace zarn
