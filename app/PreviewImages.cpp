/*
 * Turns decoded pictures and palette bytes into Qt images and colour lists. findEditedPicture()
 * leaves the search for a changed file to findChangedPicture() and converts what comes back with
 * one of the two image functions. Failed conversions are thrown as ImageError by those functions,
 * and findEditedPicture() turns them into the error text of its result.
 */
#include "PreviewImages.h"

#include <cstring>

#include "ContainerImage.h"
#include "PictureImport.h"
#include "PictureReplacement.h"

namespace zarn {

QImage indexedImageOf(std::span<const std::uint8_t> pcxFile) {
    PcxReader reader(pcxFile);
    const PcxHeader& header = reader.header();
    QImage image(header.width, header.height, QImage::Format_Indexed8);
    // QImage reports a failed allocation by being null, not by throwing.
    if (image.isNull()) throw ImageError("Out of memory");
    QList<QRgb> colours(256);
    const auto& palette = reader.palette();
    for (int i = 0; i < 256; ++i)
        colours[i] = qRgb(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);
    image.setColorTable(colours);
    // readRow() is given no row number, so the rows have to be asked for in order from the top.
    for (int y = 0; y < header.height; ++y) reader.readRow(image.scanLine(y));
    return image;
}

QImage rgbImageOf(const RgbImage& rgb) {
    QImage image(rgb.width, rgb.height, QImage::Format_RGB888);
    if (image.isNull()) throw ImageError("Out of memory");
    const std::size_t line = static_cast<std::size_t>(rgb.width) * 3;
    // Copied line by line because QImage pads its lines to a multiple of four bytes while the
    // source is packed: at width 5 a line holds 15 bytes but takes up 16.
    for (int y = 0; y < rgb.height; ++y)
        std::memcpy(image.scanLine(y), rgb.rgb.data() + line * static_cast<std::size_t>(y), line);
    return image;
}

QList<QRgb> paletteColours(std::span<const std::uint8_t> paletteFile) {
    // This test must come first, as last() is undefined for a span shorter than the count asked
    // for.
    if (paletteFile.size() < kPcxPaletteTailSize) return {};
    const auto tail = paletteFile.last(kPcxPaletteTailSize);
    if (tail[0] != kPcxPaletteMarker) return {};
    QList<QRgb> colours;
    colours.reserve(256);
    for (std::size_t i = 1; i < tail.size(); i += 3)
        colours.append(qRgb(tail[i], tail[i + 1], tail[i + 2]));
    return colours;
}

EditedPicture findEditedPicture(const QString& exportFolder, const QString& baseName,
                                qint64 exportedSize,
                                const std::function<std::vector<std::uint8_t>()>& exported,
                                std::span<const std::uint8_t> palette) {
    // This call stands outside the try block, so what it throws, an ImageError included, reaches
    // the caller.
    const ChangedPicture changed =
        findChangedPicture(exportFolder.toStdString(), baseName.toStdString(), exportedSize,
                           exported, palette, systemFileSystem());
    EditedPicture edited{
        QString::fromStdString(changed.path), {}, QString::fromStdString(changed.error)};
    try {
        // The PCX form is preferred because it keeps the palette indices. With neither form
        // present the image stays null.
        if (!changed.pcxFile.empty())
            edited.image = indexedImageOf(changed.pcxFile);
        else if (changed.rgb.width > 0)
            edited.image = rgbImageOf(changed.rgb);
    } catch (const ImageError& e) {
        // An error already found by the search is kept, not overwritten by the failed conversion.
        if (edited.error.isEmpty()) edited.error = QString::fromUtf8(e.what());
    }
    return edited;
}

}  // namespace zarn
