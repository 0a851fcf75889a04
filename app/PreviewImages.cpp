#include "PreviewImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "ContainerImage.h"
#include "PictureImport.h"

namespace zarn {

namespace {

// "pcx" in every mix of cases: the export writes lower case, image editors often upper case.
QStringList spellings(const QString& extension) {
    QStringList names;
    const int count = 1 << extension.size();
    for (int mask = 0; mask < count; ++mask) {
        QString name = extension;
        for (int i = 0; i < name.size(); ++i)
            if (mask & (1 << i)) name[i] = name[i].toUpper();
        names.append(name);
    }
    return names;
}

// The whole file, or the reason it cannot be read; files larger than any item are not read.
std::vector<std::uint8_t> readWhole(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open \"%1\": %2").arg(path, file.errorString());
        return {};
    }
    const qint64 limit = kMaxImageItemBytes + qint64(kPcxPaletteTailSize);
    if (file.size() > limit) {
        error = QStringLiteral("\"%1\" is larger than %2 bytes").arg(path).arg(limit);
        return {};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    if (file.read(reinterpret_cast<char*>(bytes.data()), qint64(bytes.size())) !=
        qint64(bytes.size())) {
        error = QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString());
        return {};
    }
    return bytes;
}

}  // namespace

QImage indexedImageOf(std::span<const std::uint8_t> pcxFile) {
    PcxReader reader(pcxFile);
    const PcxHeader& header = reader.header();
    QImage image(header.width, header.height, QImage::Format_Indexed8);
    if (image.isNull()) throw ImageError("Out of memory");
    QList<QRgb> colours(256);
    const auto& palette = reader.palette();
    for (int i = 0; i < 256; ++i)
        colours[i] = qRgb(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);
    image.setColorTable(colours);
    for (int y = 0; y < header.height; ++y) reader.readRow(image.scanLine(y));
    return image;
}

QImage rgbImageOf(const RgbImage& rgb) {
    QImage image(rgb.width, rgb.height, QImage::Format_RGB888);
    if (image.isNull()) throw ImageError("Out of memory");
    const std::size_t line = static_cast<std::size_t>(rgb.width) * 3;
    for (int y = 0; y < rgb.height; ++y)
        std::memcpy(image.scanLine(y), rgb.rgb.data() + line * static_cast<std::size_t>(y), line);
    return image;
}

QList<QRgb> paletteColours(std::span<const std::uint8_t> paletteFile) {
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
    const QDir folder(exportFolder);
    std::vector<std::uint8_t> exportedFile;  // read once, only when a file needs it
    bool exportedRead = false;
    const auto exportedBytes = [&]() -> const std::vector<std::uint8_t>& {
        if (!exportedRead) exportedFile = exported();
        exportedRead = true;
        return exportedFile;
    };

    EditedPicture newest;
    QDateTime newestTime;
    QStringList names;
    for (const QString& extension :
         spellings(QStringLiteral("pcx")) + spellings(QStringLiteral("png")))
        names.append(baseName + u'.' + extension);
    for (const QString& name : names) {
        const QFileInfo file(folder.filePath(name));
        if (!file.isFile()) continue;
        if (!newest.path.isEmpty() && file.lastModified() <= newestTime) continue;
        EditedPicture candidate{file.filePath(), {}, {}};
        const std::vector<std::uint8_t> bytes = readWhole(candidate.path, candidate.error);
        if (candidate.error.isEmpty()) {
            // What the export wrote, byte for byte, is no change.
            if (file.size() == exportedSize && bytes == exportedBytes()) continue;
            const std::vector<std::uint8_t>& item = exportedBytes();
            const std::span<const std::uint8_t> original =
                std::span<const std::uint8_t>(item).first(
                    item.size() >= palette.size() ? item.size() - palette.size() : 0);
            try {
                // The picture as the game would get it: its colours mapped to the palette.
                const ImportedPicture imported = importPicture(bytes, palette, original);
                if (imported.keptOriginal) continue;  // saved anew, the same pixels
                std::vector<std::uint8_t> pcx = imported.itemBytes;
                pcx.insert(pcx.end(), palette.begin(), palette.end());
                candidate.image = indexedImageOf(pcx);
            } catch (const std::exception& e) {
                candidate.error = QString::fromUtf8(e.what());
                // Shown as it is, when it decodes at all: the reason says what the game lacks.
                try {
                    candidate.image = rgbImageOf(decodePicture(bytes));
                } catch (const std::exception&) {
                }
            }
        }
        newest = candidate;
        newestTime = file.lastModified();
    }
    return newest;
}

}  // namespace zarn
