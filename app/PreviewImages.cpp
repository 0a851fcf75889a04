#include "PreviewImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "ContainerImage.h"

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
                                const std::function<std::vector<std::uint8_t>()>& exported) {
    const QDir folder(exportFolder);
    QFileInfo newest;
    for (const QString& extension : spellings(QStringLiteral("pcx"))) {
        const QFileInfo file(folder.filePath(baseName + u'.' + extension));
        if (!file.isFile()) continue;
        if (newest.exists() && file.lastModified() <= newest.lastModified()) continue;
        bool changed = file.size() != exportedSize;
        if (!changed) {
            QString error;
            const std::vector<std::uint8_t> bytes = readWhole(file.filePath(), error);
            changed = !error.isEmpty() || bytes != exported();
        }
        if (changed) newest = file;
    }
    if (!newest.exists()) return {};

    EditedPicture edited{newest.filePath(), {}, {}};
    const std::vector<std::uint8_t> bytes = readWhole(edited.path, edited.error);
    if (!edited.error.isEmpty()) return edited;
    try {
        edited.image = indexedImageOf(bytes);
    } catch (const ImageError& e) {
        edited.error = QString::fromUtf8(e.what());
    } catch (const std::bad_alloc&) {
        edited.error = QStringLiteral("Out of memory");
    }
    return edited;
}

}  // namespace zarn
