// resbench-preview: the window's image preview on a generated image container, offscreen.
// Prints the time to show one image that is not yet decoded (from the row change to the image
// on screen), the time to step through 1,000 images with the Down key (each one decoded and
// shown before the next key), the library's decode alone, and the cache and peak memory.
//
//   resbench-preview [IMAGES [WIDTH HEIGHT]]     default 1000 images of 320 x 200 pixels
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ContainerImage.h"
#include "ImagePreview.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "Messages.h"
#include "PcxFixtures.h"
#include "TestFiles.h"
#include "UResText.h"
#include "WindowFixture.h"

namespace {

// An 8-bit run-length encoded PCX item like a game's screen: bands, gradients and noise, so
// that runs and single bytes mix. `seed` makes each image different.
QByteArray pcxItem(int width, int height, int seed) {
    std::uint32_t noise = 2166136261u ^ static_cast<std::uint32_t>(seed);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const bool band = ((y + seed) / 16) % 3 == 0;
            indices[static_cast<std::size_t>(y) * width + x] =
                band ? static_cast<std::uint8_t>((x / 20 + seed) % 216)
                     : static_cast<std::uint8_t>((noise >> 24) % 8 == 0 ? noise >> 16
                                                                        : x * 216 / width);
        }
    }
    return QByteArray::fromStdString(zarn::test::pcxItem(width, height, indices));
}

QByteArray palette() {
    QByteArray out(1, '\x0C');
    for (int i = 0; i < 256; ++i) {
        out.append(char(i < 216 ? (i / 36) * 51 : (i - 216) * 6));
        out.append(char(i < 216 ? ((i / 6) % 6) * 51 : (i - 216) * 6));
        out.append(char(i < 216 ? (i % 6) * 51 : (i - 216) * 6));
    }
    return out;
}

double ms(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

double mib(qint64 bytes) { return static_cast<double>(bytes) / 1048576.0; }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zarn::setUpApplication();
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int width = argc > 3 ? std::atoi(argv[2]) : 320;
    const int height = argc > 3 ? std::atoi(argv[3]) : 200;

    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("program"));
    QDir().mkpath(program + QStringLiteral("/dat"));
    QFile paletteFile(program + QStringLiteral("/palette.bin"));
    if (!paletteFile.open(QIODevice::WriteOnly) || paletteFile.write(palette()) != 769) return 1;
    paletteFile.close();
    QList<QByteArray> items;
    for (int i = 0; i < count; ++i) items.append(pcxItem(width, height, i));
    const QString source = root.filePath(QStringLiteral("benchpic.res"));
    QFile sourceFile(source);
    if (!sourceFile.open(QIODevice::WriteOnly) || sourceFile.write(containerOf(items, 2)) < 0)
        return 1;
    sourceFile.close();

    TForm1 form(program, QStringLiteral("/nonexistent"));
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    if (const QString failed = openThroughDialog(form, source, 60000); !failed.isEmpty()) {
        std::fprintf(stderr, "the Open did not complete: %s\n", qPrintable(failed));
        return 1;
    }
    zarn::ImagePreview* preview = form.imagePreview();
    auto* title = preview->findChild<QLabel*>(QStringLiteral("previewTitle"));
    preview->toggleAction()->trigger();
    const auto shown = [&](int row) {
        return QTest::qWaitFor(
            [&] {
                return title->text() == QStringLiteral("Item %1").arg(row) &&
                       !preview->shownImage().isNull();
            },
            10000);
    };

    // One image not yet decoded: jump to rows far apart, so that none comes from the cache.
    std::vector<double> oneImage;
    for (int row = count - 1; row >= 0 && oneImage.size() < 25; row -= std::max(1, count / 25)) {
        QElapsedTimer timer;
        timer.start();
        form.SG1->setCurrentIndex(form.itemModel()->index(row, zarn::ItemTableModel::TextColumn));
        if (!shown(row)) return 1;
        oneImage.push_back(ms(timer));
    }

    // Stepping: the Down key from row 0 to the last row, each image shown before the next key.
    form.SG1->setCurrentIndex(form.itemModel()->index(0, zarn::ItemTableModel::TextColumn));
    if (!shown(0)) return 1;
    form.activateWindow();
    form.SG1->setFocus();
    if (!focusedEditor(form))
        std::fprintf(stderr, "the table did not take the focus; keys go to it all the same\n");
    std::vector<double> steps;
    QElapsedTimer all;
    all.start();
    for (int row = 1; row < count; ++row) {
        QElapsedTimer timer;
        timer.start();
        QLineEdit* editor = form.SG1->editor();
        QTest::keyClick(editor ? static_cast<QWidget*>(editor) : form.SG1, Qt::Key_Down);
        if (!shown(row)) {
            std::fprintf(stderr, "row %d not shown\n", row);
            return 1;
        }
        steps.push_back(ms(timer));
    }
    const double stepping = ms(all);

    // The library's share: reading one item and decoding it, without the window.
    const auto container =
        zarn::systemFileSystem().openRead(QFile::encodeName(source).toStdString());
    const auto paletteBytes = zarn::readPaletteFile(
        QFile::encodeName(program + QStringLiteral("/palette.bin")).toStdString());
    const zarn::ItemTable& table = form.itemTable();
    std::vector<double> decodes;
    for (int row = 0; row < count; row += std::max(1, count / 100)) {
        QElapsedTimer timer;
        timer.start();
        const auto image = zarn::decodeContainerItem(*container, table.rows[row].position,
                                                     table.rows[row].size, paletteBytes);
        decodes.push_back(ms(timer));
        if (image.width != width) return 1;
    }

    std::printf("| Figure | Value |\n|---|---|\n");
    std::printf("| Images | %d of %d x %d pixels (%.0f KiB container) |\n", count, width, height,
                mib(sourceFile.size()) * 1024);
    std::printf("| Show one image not yet decoded (median of %zu) | %.2f ms |\n", oneImage.size(),
                median(oneImage));
    std::printf(
        "| Step through %d images with Down, each shown | %.0f ms (%.2f ms per image, "
        "slowest %.2f ms) |\n",
        count - 1, stepping, median(steps), *std::max_element(steps.begin(), steps.end()));
    std::printf("| Library: read and decode one item (median) | %.3f ms |\n", median(decodes));
    std::printf("| Preview cache after stepping | %.1f MiB (bound %.0f MiB) |\n",
                mib(preview->cachedBytes()), mib(zarn::ImagePreview::kCacheBytes));
    std::printf("| Peak memory of the process | %.1f MiB |\n", mib(peakKiB() * 1024));
    return 0;
}
