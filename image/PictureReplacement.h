#pragma once

// The one rule by which edited pictures go back into an image container, for `restext pack` and
// the window's Save alike: which file of the folder belongs to item N (NNNN.pcx or NNNN.png, in
// any case), whether it was changed since the export (it no longer equals what the export wrote
// for the item), and what bytes then replace the item. Every file is checked before anything is
// written; when any cannot be used, every such file is named and nothing is written.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "ItemTable.h"
#include "PcxImage.h"
#include "ResError.h"

namespace zarn {

// The files of a folder that cannot go back into the container, one line each, then
// "nothing written". Nothing was written.
class PicturesRefused : public ResError {
public:
    using ResError::ResError;
};

// A container's items as the Open lists them, read one at a time (a caller may hold only the
// offset table).
struct ContainerItems {
    std::size_t count = 0;
    std::function<ItemRow(std::size_t)> row;
};

struct PictureOptions {
    // Colours the palette lacks are mapped to their nearest palette colour instead of refused.
    bool nearest = false;
};

// What the rebuilt container is made of.
struct PictureRebuild {
    std::vector<std::int32_t> sizes;                      // each item's new size
    std::vector<std::vector<std::uint8_t>> replacements;  // empty: the source's bytes stay
    std::string entries;                                  // entries 1 to N, the end entry last
    std::int64_t itemsEnd = 0;                            // where the source's last item ends
    int replaced = 0;                                     // items whose picture was changed
    int kept = 0;                       // items written back as the source holds them
    std::vector<std::string> notes;     // "item 16: 160×120 → 200×200", colours mapped
    std::vector<std::string> warnings;  // a picture that fills an empty slot
};

// Plans the rebuild of `source` (an image container whose items are `items`) from the pictures
// in `folder`. `palette` is the palette file the export appends (named `paletteName` in
// messages); `fileRead` is told of every file read, so that the caller never writes over one.
// Throws PicturesRefused when any file cannot be used or the folder was exported from another
// container (its index says so), ResError for the container itself (a read past its end, a
// data start that is not the header's length, negative sizes, a rebuild beyond 2 GiB).
PictureRebuild planPictureRebuild(InputFile& source, const ContainerItems& items,
                                  const std::string& folder,
                                  const std::vector<std::uint8_t>& palette,
                                  const std::string& paletteName, const PictureOptions& options,
                                  FileSystem& fs,
                                  const std::function<void(const InputFile&)>& fileRead = {});

// Writes the planned container: the source's first ten header bytes, the new entries, each item
// (the source's bytes or its replacement) and the bytes that followed the last item.
void writePictureRebuild(InputFile& source, const ContainerItems& items,
                         const PictureRebuild& rebuild, OutputFile& output);

// Lays the table's rows out by the rebuilt sizes, as the written container holds them: row 1
// keeps its Offset and Position (the data start), each later row starts where the one before
// ends.
void layOutRebuiltRows(ItemTable& table, const PictureRebuild& rebuild);

// What an image item shows in a listing: its picture's size ("48×32"), "no image (1 byte)" for
// an item of 0 or 1 bytes, or "does not decode: REASON". The item is read from the container at
// its position; the palette plays no part in whether it decodes.
std::string itemPictureSummary(InputFile& container, std::int32_t position, std::int32_t size);

// The picture of an item that was changed in the export folder since the export, as the image
// previews show it beside the original.
struct ChangedPicture {
    std::string path;                   // empty when the item's files are as the export wrote them
    std::vector<std::uint8_t> pcxFile;  // as the game would get it: item bytes, then the palette
    RgbImage rgb;                       // the file as it is, where the game could not take it
    std::string error;                  // why the game could not take it (rgb may still show it)
};

// Looks in `folder` for the files of the item whose export file is `stem` ("0004"): "0004.pcx" or
// "0004.png", each in any case. A file is changed unless it holds what the export wrote
// (`exportedSize` bytes: the item and the palette file `palette`, read by `exported` only when
// needed) or a picture with the very same pixels. A changed picture is taken as a pack would take
// it: its colours mapped to the palette. Of several changed files the newest one is taken.
ChangedPicture findChangedPicture(const std::string& folder, const std::string& stem,
                                  std::int64_t exportedSize,
                                  const std::function<std::vector<std::uint8_t>()>& exported,
                                  std::span<const std::uint8_t> palette, FileSystem& fs);

}  // namespace zarn
