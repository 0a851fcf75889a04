#include <algorithm>
#include <cstdio>
#include <vector>

#include "Commands.h"
#include "ResError.h"

namespace zarn {

namespace {

std::string exportFileName(const ProgramFolders& folders, std::int32_t index,
                           ContainerKind kind) {
    char number[16];
    std::snprintf(number, sizeof number, "%.4d", index);  // at least four digits
    return folders.exportFolder + number + (kind == ContainerKind::Text ? ".txt" : ".pcx");
}

// Copies `size` bytes from `source` at `position` to `output`, block by block. A block is
// written only when it was read in full, so a short read leaves the whole blocks before it.
void copyBlocks(InputFile& source, std::int64_t position, std::int64_t size, OutputFile& output,
                std::vector<char>& buffer) {
    while (size > 0) {
        const auto block = static_cast<std::size_t>(
            std::min<std::int64_t>(size, static_cast<std::int64_t>(kExportBlockSize)));
        if (source.readAt(position, buffer.data(), block) != block) {
            throw ResError(kStreamReadError);
        }
        output.write(buffer.data(), block);
        position += static_cast<std::int64_t>(block);
        size -= static_cast<std::int64_t>(block);
    }
}

}  // namespace

void exportItem(std::int32_t index, std::int32_t position, std::int32_t size, ContainerKind kind,
                InputFile& source, const ProgramFolders& folders, FileSystem& fs) {
    // Images of 0 or 1 bytes carry no picture: no file, and an old one of that name stays.
    if (kind == ContainerKind::Image && size <= 1) return;

    const auto output = fs.create(exportFileName(folders, index, kind), &source);
    // A negative size (entries out of order) or a position before the file's start cannot be
    // read: refused like a read past the end, leaving the file empty.
    if (size < 0 || position < 0) throw ResError(kStreamReadError);

    std::vector<char> buffer(std::min<std::size_t>(static_cast<std::size_t>(size),
                                                   kExportBlockSize));
    copyBlocks(source, position, size, *output, buffer);

    if (kind == ContainerKind::Image) {
        const auto palette = fs.openRead(folders.paletteFile);
        buffer.resize(kExportBlockSize);
        copyBlocks(*palette, 0, palette->size(), *output, buffer);
    }
}

}  // namespace zarn
