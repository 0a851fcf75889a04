#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "PcxImage.h"

namespace zarn {

// A PCX file (as the export writes it) as an 8-bit image whose colour table is the file's
// palette, so the preview can tell the palette index of every pixel. Throws ImageError.
QImage indexedImageOf(std::span<const std::uint8_t> pcxFile);

// An RGB picture as an image (no palette indices). Throws ImageError when it cannot be held.
QImage rgbImageOf(const RgbImage& rgb);

// The colours of a palette file's tail (0x0C and 256 RGB triples); none when it has no such tail.
QList<QRgb> paletteColours(std::span<const std::uint8_t> paletteFile);

// The picture of an item that was changed in the export folder since the Open.
struct EditedPicture {
    QString path;   // empty when the item's files are as the export wrote them
    QImage image;   // 8-bit with the palette as the game would get it; RGB when it cannot be
    QString error;  // why the game could not take it (the image may still show it)
};

// The image library's findChangedPicture (which file of `exportFolder` counts as changed, and how
// a pack would take it) for the item whose export file is `baseName` ("0004"), as an image.
EditedPicture findEditedPicture(const QString& exportFolder, const QString& baseName,
                                qint64 exportedSize,
                                const std::function<std::vector<std::uint8_t>()>& exported,
                                std::span<const std::uint8_t> palette);

}  // namespace zarn
