#pragma once

#include <QDateTime>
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

// The colours of a palette file's tail (0x0C and 256 RGB triples); none when it has no such tail.
QList<QRgb> paletteColours(std::span<const std::uint8_t> paletteFile);

// The picture of an item that was changed in the export folder since the Open.
struct EditedPicture {
    QString path;   // empty when the item's files are as the export wrote them
    QImage image;   // null when it does not decode
    QString error;  // why it does not decode
};

// Looks in `exportFolder` for the files of the item whose export file is `baseName` ("0004"):
// "0004.pcx" in any case is changed when its bytes differ from what the export wrote
// (`exportedSize` bytes, read by `exported` only when a file has that size). Of several changed
// files the newest one is taken.
EditedPicture findEditedPicture(const QString& exportFolder, const QString& baseName,
                                qint64 exportedSize,
                                const std::function<std::vector<std::uint8_t>()>& exported);

}  // namespace zarn
