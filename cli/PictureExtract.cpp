/*
 * Turns each picture of an image container into a PNG file, with the raw export form as the
 * fallback for an item that does not decode. The palette and the container are registered as
 * inputs first, then every name that might be written is checked against them, then the
 * container's completeness. Only after that are the index and the pictures written, in the order
 * of the rows. Undecodable items become warnings for the caller, while read and write errors end
 * the run.
 */
#include "PictureExtract.h"

#include "Commands.h"
#include "ContainerRows.h"
#include "ExportIndex.h"
#include "PcxImage.h"
#include "PictureImport.h"
#include "ReplacingOutput.h"
#include "ResError.h"
#include "ResFormat.h"
#include "RestextCommands.h"

namespace zarn {

std::vector<std::string> extractPictures(const std::string& containerPath,
                                         const std::string& folder,
                                         const std::string& paletteFile, FileSystem& fs) {
    if (kindOfFileName(containerPath) != ContainerKind::Image)
        throw CommandError(
            "not an image container (its file name contains \"text\"); --format png is for the "
            "pictures of image containers");
    CommandInputs inputs;
    const std::vector<std::uint8_t> palette = readPalette(paletteFile, inputs, fs);
    const auto source = fs.openRead(containerPath);
    inputs.add(*source);
    ContainerRows rows(*source, ContainerKind::Image);
    std::vector<ItemRow> listed(rows.count());
    for (std::size_t r = 0; r < rows.count(); ++r) listed[r] = rows.row(r);

    // Every numbered file is checked before the first is written: none may be an input.
    const std::string prefix = folderPrefix(folder);
    for (const ItemRow& row : listed) {
        // The same test as in the writing loop below; the two must agree, or a file could be
        // written whose name was not checked.
        if (!isExported(ContainerKind::Image, row.size)) continue;
        // Both names are checked because only decoding, later on, decides which of the two an item
        // gets.
        inputs.refuseAsOutput(prefix + pngFileName(row.index));
        inputs.refuseAsOutput(prefix + exportFileName(row.index, ContainerKind::Image));
    }
    // Where the window's Open would end in an error, so does this, before anything is written.
    if (!rows.complete() || rows.firstUnreadableFrom(0) != rows.count())
        throw ResError(kStreamReadError);

    ExportIndexFile index(prefix, identifyContainer(*source), ContainerKind::Image, listed,
                          source.get(), fs);
    std::vector<std::string> warnings;
    std::vector<std::uint8_t> item;
    for (const ItemRow& row : listed) {
        if (!isExported(ContainerKind::Image, row.size)) continue;
        item.resize(static_cast<std::size_t>(row.size));
        if (source->readAt(row.position, item.data(), item.size()) != item.size())
            throw ResError(kStreamReadError);
        std::vector<std::uint8_t> png;
        // Only the conversion stands inside the try, so an error from creating or writing a file
        // is not taken for an undecodable item.
        try {
            png = itemAsPng(item, palette);
        } catch (const ImageError& e) {
            // Kept as the Open exports it, so that pack gives its bytes back.
            const std::string name = exportFileName(row.index, ContainerKind::Image);
            warnings.push_back("item " + std::to_string(row.index) + " does not decode (" +
                               e.what() + "): written as " + prefix + name);
            const auto file = fs.create(prefix + name, source.get());
            file->write(item.data(), item.size());
            file->write(palette.data(), palette.size());
            continue;
        }
        const auto file = fs.create(prefix + pngFileName(row.index), source.get());
        file->write(png.data(), png.size());
    }
    // Reached only when every picture has been written; an exception on the way leaves the index
    // unfinished.
    index.finish();
    return warnings;
}

}  // namespace zarn
