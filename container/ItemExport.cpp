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

const char* ItemExporter::sourceBytes(std::int64_t position, std::size_t count) {
    const auto end = position + static_cast<std::int64_t>(count);
    if (position >= readAheadStart_ &&
        end <= readAheadStart_ + static_cast<std::int64_t>(readAheadLength_)) {
        return readAhead_.data() + (position - readAheadStart_);
    }
    if (sourceSize_ < 0) sourceSize_ = source_.size();
    // As much as the file holds from here, up to one block: the items that follow come along.
    const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(
        sourceSize_ - position, 0, static_cast<std::int64_t>(kExportBlockSize)));
    if (wanted < count) throw ResError(kStreamReadError);  // the item runs past the end
    readAhead_.resize(kExportBlockSize);
    readAheadLength_ = 0;
    // Fewer bytes than the file's length promised: a failed read, or a file cut meanwhile.
    if (source_.readAt(position, readAhead_.data(), wanted) != wanted) {
        throw ResError(kStreamReadError);
    }
    readAheadStart_ = position;
    readAheadLength_ = wanted;
    return readAhead_.data();
}

InputFile& ItemExporter::palette() {
    if (!palette_) {
        auto file = fs_.openRead(folders_.paletteFile);
        const std::int64_t size = file->size();
        if (size <= static_cast<std::int64_t>(kExportBlockSize)) {
            paletteBytes_.resize(static_cast<std::size_t>(size));
            if (file->readAt(0, paletteBytes_.data(), paletteBytes_.size()) !=
                paletteBytes_.size()) {
                throw ResError(kStreamReadError);
            }
        }
        paletteSize_ = size;
        palette_ = std::move(file);
    }
    return *palette_;
}

// A palette larger than a block is not kept: it is copied block by block for every image, each
// block read in full before it is written.
void ItemExporter::appendPalette(OutputFile& to) {
    InputFile& file = palette();
    if (paletteSize_ <= static_cast<std::int64_t>(kExportBlockSize)) {
        if (!paletteBytes_.empty()) to.write(paletteBytes_.data(), paletteBytes_.size());
        return;
    }
    paletteBlock_.resize(kExportBlockSize);
    for (std::int64_t done = 0; done < paletteSize_;) {
        const auto block = static_cast<std::size_t>(
            std::min(paletteSize_ - done, static_cast<std::int64_t>(kExportBlockSize)));
        if (file.readAt(done, paletteBlock_.data(), block) != block) {
            throw ResError(kStreamReadError);
        }
        to.write(paletteBlock_.data(), block);
        done += static_cast<std::int64_t>(block);
    }
}

void ItemExporter::holdFolderFrom(std::int32_t firstIndex) {
    if (folderHoldAsked_) return;
    folderHoldAsked_ = true;
    folderHold_ = fs_.holdFolder(folders_.exportFolder,
                                 folders_.exportFolder + exportFileName(firstIndex, kind_));
}

void ItemExporter::exportItem(std::int32_t index, std::int32_t position, std::int32_t size) {
    // Images of 0 or 1 bytes carry no picture: no file, and an old one of that name stays.
    if (!isExported(kind_, size)) return;

    holdFolderFrom(index);
    path_.resize(folders_.exportFolder.size());
    path_ += exportFileName(index, kind_);

    const auto output = fs_.create(path_, &source_);
    // A negative size (entries out of order) or a position before the file's start cannot be
    // read: refused like a read past the end, leaving the file empty.
    if (size < 0 || position < 0) throw ResError(kStreamReadError);

    // Block by block from the item's start; a block is written only when it was read in full,
    // so a short read leaves the whole blocks before it.
    const bool image = kind_ == ContainerKind::Image;
    const bool paletteKept = palette_ && paletteSize_ <= static_cast<std::int64_t>(kExportBlockSize);
    for (std::int32_t done = 0; done < size;) {
        const auto block = static_cast<std::size_t>(
            std::min<std::int64_t>(size - done, static_cast<std::int64_t>(kExportBlockSize)));
        const char* bytes = sourceBytes(std::int64_t{position} + done, block);
        done += static_cast<std::int32_t>(block);
        if (done == size && image && paletteKept) {
            // The last block and the palette, both read in full, go out in one write.
            staging_.assign(bytes, bytes + block);
            staging_.insert(staging_.end(), paletteBytes_.begin(), paletteBytes_.end());
            output->write(staging_.data(), staging_.size());
            return;
        }
        output->write(bytes, block);
    }
    // The first image opens the palette only now, so that an image whose palette is missing
    // keeps its own bytes.
    if (image) appendPalette(*output);
}

void exportItem(std::int32_t index, std::int32_t position, std::int32_t size, ContainerKind kind,
                InputFile& source, const ProgramFolders& folders, FileSystem& fs) {
    ItemExporter(kind, source, folders, fs).exportItem(index, position, size);
}

}  // namespace zarn
