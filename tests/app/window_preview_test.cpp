// The image preview: offered for image containers only, shown and hidden on demand without moving
// the window's controls, the current row's image decoded from the held container as the export
// writes it, a mark and the reason for an item that does not decode, a bounded cache while
// stepping through rows; its zoom with sharp pixels, the palette view and the colour under the
// mouse, the picture changed in the export folder beside the original, and its draggable edge.
#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "DialogScript.h"
#include "ImagePreview.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "Messages.h"
#include "PaletteView.h"
#include "PcxFixtures.h"
#include "PcxImage.h"
#include "PixelCanvas.h"
#include "TestFiles.h"
#include "UResText.h"
#include "WindowFixture.h"

namespace {

QByteArray imageItem(int width, int height, int seed) {
    std::vector<std::uint8_t> indices(std::size_t(width) * height);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>(i * 3 + seed);
    return QByteArray::fromStdString(zarn::test::pcxItem(width, height, indices));
}

// The image the export's file holds, decoded by the image library.
QImage exportedImage(const Folders& folders, const char* name) {
    const zarn::RgbImage rgb = zarn::decodePcxFile(
        QFile::encodeName(folders.program + QStringLiteral("/dat/") + QLatin1String(name))
            .toStdString());
    QImage image(rgb.width, rgb.height, QImage::Format_RGB888);
    for (int y = 0; y < rgb.height; ++y)
        std::memcpy(image.scanLine(y), rgb.rgb.data() + std::size_t(y) * rgb.width * 3,
                    std::size_t(rgb.width) * 3);
    return image;
}

// A picture in the test palette's greys: pixel (x, y) is grey (y * width + x) * 3 + seed, the
// colours of imageItem(width, height, seed).
QImage greyPicture(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int grey = ((y * width + x) * 3 + seed) & 0xFF;
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    return image;
}

QImage filledPicture(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PCX file as the image library decodes it.
QImage decodedImage(const QByteArray& file) {
    const zarn::RgbImage rgb = zarn::decodePcx(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size())));
    QImage image(rgb.width, rgb.height, QImage::Format_RGB888);
    for (int y = 0; y < rgb.height; ++y)
        std::memcpy(image.scanLine(y), rgb.rgb.data() + std::size_t(y) * rgb.width * 3,
                    std::size_t(rgb.width) * 3);
    return image;
}

// The preview keeps the palette index of every pixel; the export's file is compared by colours.
QImage inRgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB888); }

QList<QRect> controlPlaces(TForm1& form) {
    return {form.btnOpenRes->geometry(), form.PageControl1->geometry(), form.btnSaveRes->geometry(),
            form.btnAbout->geometry(), form.SG1->geometry()};
}

}  // namespace

class WindowPreviewTest : public QObject {
    Q_OBJECT

private:
    // Opens `source`, which must say "Done".
    void open(TForm1& form, const QString& source) {
        QCOMPARE(openThroughDialog(form, source), QString());
    }

    void focusTable(TForm1& form) {
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.SG1->setFocus();
        QVERIFY(focusedEditor(form));
    }

private Q_SLOTS:
    void initTestCase() { zarn::setUpApplication(); }

    void shownAndHiddenWithoutMovingTheControls() {
        Folders folders;
        const QString source = folders.source(QStringLiteral("menupic.res"));
        QVERIFY(writeFile(source, containerOf({imageItem(5, 3, 1)})));
        auto form = makeForm(folders);
        zarn::ImagePreview* preview = form->imagePreview();
        QVERIFY(preview);
        QVERIFY(!preview->isVisible());
        const QList<QRect> before = controlPlaces(*form);
        QCOMPARE(form->size(), QSize(792, 486));
        open(*form, source);
        QCOMPARE(controlPlaces(*form), before);

        // Ctrl+P shows it over the right side of the table's cells, nothing moves.
        focusTable(*form);
        QTest::keyClick(form->SG1->editor(), Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(preview->isVisible(), kWait);
        QCOMPARE(controlPlaces(*form), before);
        const QRect cells = form->SG1->viewport()->geometry().translated(form->SG1->pos());
        QVERIFY(cells.contains(preview->geometry()));
        QCOMPARE(preview->geometry().right(), cells.right());
        QTRY_COMPARE_WITH_TIMEOUT(preview->statusText(), QStringLiteral("5 \u00D7 3 pixels"),
                                  kWait);
        // The keys stay with the table.
        QVERIFY(form->SG1->editor()->hasFocus());

        // Its close button hides it; Ctrl+P again shows it; the window keeps its layout.
        preview->findChild<QToolButton*>(QStringLiteral("previewClose"))->click();
        QVERIFY(!preview->isVisible());
        QVERIFY(!preview->toggleAction()->isChecked());
        QCOMPARE(controlPlaces(*form), before);

        // Resized, the panel follows the table's right edge and its size.
        preview->toggleAction()->trigger();
        const double share = double(preview->width()) / cells.width();
        form->resize(1000, 700);
        QTRY_COMPARE_WITH_TIMEOUT(
            preview->geometry().right(),
            form->SG1->viewport()->geometry().translated(form->SG1->pos()).right(), kWait);
        QCOMPARE(preview->height(), form->SG1->viewport()->height());
        QVERIFY(qAbs(preview->width() - share * form->SG1->viewport()->width()) <= 2);
    }

    void offeredOnlyForImageContainers() {
        Folders folders;
        const QString texts = folders.source(QStringLiteral("menutext.res"));
        QVERIFY(writeFile(texts, textContainerOf({"One"})));
        const QString images = folders.source(QStringLiteral("menupic.res"));
        QVERIFY(writeFile(images, containerOf({imageItem(2, 2, 0)})));
        auto form = makeForm(folders);
        QAction* toggle = form->imagePreview()->toggleAction();
        const auto offered = [&] {
            return toggle->isVisible() && form->SG1->contextMenu()->actions().contains(toggle);
        };

        // Before any Open and with a text container: neither the menu entry nor Ctrl+P.
        QVERIFY(!offered());
        open(*form, texts);
        QVERIFY(!offered());
        focusTable(*form);
        QTest::keyClick(form->SG1->editor(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(!form->imagePreview()->isVisible());
        QVERIFY(!toggle->isChecked());

        open(*form, images);
        QVERIFY(offered());
        toggle->trigger();
        QVERIFY(form->imagePreview()->isVisible());
        // A text container opened next takes the shown preview away.
        open(*form, texts);
        QVERIFY(!offered());
        QVERIFY(!form->imagePreview()->isVisible());
    }

    void showsTheCurrentRowsImageOrWhyNot() {
        Folders folders;
        QByteArray fourBit = imageItem(6, 4, 0);
        fourBit[3] = 4;  // a 4-bit image: not one the game's palette colours
        QByteArray cutShort = imageItem(10, 10, 5).left(140);
        const QString source = folders.source(QStringLiteral("menupic.res"));
        QVERIFY(writeFile(source, containerOf({imageItem(5, 3, 1), QByteArray(1, '\0'), fourBit,
                                               cutShort, imageItem(16, 9, 7)})));
        auto form = makeForm(folders);
        zarn::ImagePreview* preview = form->imagePreview();
        preview->toggleAction()->trigger();
        open(*form, source);

        QTRY_COMPARE_WITH_TIMEOUT(inRgb(preview->shownImage()), exportedImage(folders, "0000.pcx"),
                                  kWait);
        QCOMPARE(preview->statusText(), QStringLiteral("5 \u00D7 3 pixels"));

        const auto goTo = [&](int row) {
            form->SG1->setCurrentIndex(form->itemModel()->index(row, 4));
        };
        goTo(1);
        QTRY_COMPARE_WITH_TIMEOUT(preview->statusText(),
                                  QStringLiteral("No image: an item of 1 byte(s) is not exported."),
                                  kWait);
        QVERIFY(preview->shownImage().isNull());
        goTo(2);
        QTRY_VERIFY_WITH_TIMEOUT(
            preview->statusText().startsWith(QStringLiteral("\u26A0 Does not decode: 4-bit PCX")),
            kWait);
        QVERIFY(preview->shownImage().isNull());
        goTo(3);
        QTRY_VERIFY_WITH_TIMEOUT(preview->statusText().contains(QStringLiteral("data")), kWait);
        QVERIFY(preview->statusText().startsWith(QStringLiteral("\u26A0 Does not decode: ")));
        goTo(4);
        QTRY_COMPARE_WITH_TIMEOUT(inRgb(preview->shownImage()), exportedImage(folders, "0004.pcx"),
                                  kWait);

        // After a Save (which reopens the container and relays out the table) the rows still
        // show the source's images.
        BoxSeen ready;
        CLICK_AND_ANSWER(form->btnSaveRes, DialogScript::readBox(&ready));
        goTo(0);
        QTRY_COMPARE_WITH_TIMEOUT(inRgb(preview->shownImage()), exportedImage(folders, "0000.pcx"),
                                  kWait);
    }

    void aPaletteFileThatIsNoPaletteIsTheReason() {
        Folders folders;
        // A palette file the user put there that is not a palette: the Open still exports.
        QVERIFY(writeFile(folders.program + QStringLiteral("/palette.bin"), "not a palette"));
        const QString source = folders.source(QStringLiteral("menupic.res"));
        QVERIFY(writeFile(source, containerOf({imageItem(2, 2, 0)})));
        auto form = makeForm(folders);
        form->imagePreview()->toggleAction()->trigger();
        open(*form, source);
        QTRY_VERIFY_WITH_TIMEOUT(form->imagePreview()->statusText().startsWith(
                                     QStringLiteral("\u26A0 Does not decode: no 256-colour "
                                                    "palette at the end")),
                                 kWait);
        QVERIFY(form->imagePreview()->shownImage().isNull());
    }

    void steppingThroughManyRowsKeepsTheCacheBounded() {
        // 300 images of 512 x 256 pixels decode to 39 MB (a byte a pixel), more than the cache
        // holds.
        Folders folders;
        QList<QByteArray> items;
        for (int i = 0; i < 300; ++i) {
            std::vector<std::uint8_t> indices(512 * 256);
            for (std::size_t p = 0; p < indices.size(); ++p)
                indices[p] = static_cast<std::uint8_t>(p / 97 + i);
            items.append(QByteArray::fromStdString(zarn::test::pcxItem(512, 256, indices)));
        }
        const QString source = folders.source(QStringLiteral("manypic.res"));
        QVERIFY(writeFile(source, containerOf(items)));
        auto form = makeForm(folders);
        zarn::ImagePreview* preview = form->imagePreview();
        auto* title = preview->findChild<QLabel*>(QStringLiteral("previewTitle"));
        open(*form, source);
        focusTable(*form);
        QTest::keyClick(form->SG1->editor(), Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(preview->isVisible(), kWait);

        // The arrow keys step down; each row's image is shown once the keys rest.
        for (int row = 1; row < items.size(); ++row) {
            QTRY_VERIFY_WITH_TIMEOUT(form->SG1->editor() && form->SG1->editor()->hasFocus(), kWait);
            QTest::keyClick(form->SG1->editor(), Qt::Key_Down);
            QTRY_COMPARE_WITH_TIMEOUT(title->text(), QStringLiteral("Item %1").arg(row), kWait);
            QVERIFY(!preview->shownImage().isNull());
            QVERIFY(preview->cachedBytes() <= zarn::ImagePreview::kCacheBytes);
        }
        QVERIFY(preview->cachedBytes() > zarn::ImagePreview::kCacheBytes - 512 * 256);
        QCOMPARE(inRgb(preview->shownImage()), exportedImage(folders, "0299.pcx"));

        // The first rows left the cache; going back decodes them again.
        form->SG1->setCurrentIndex(form->itemModel()->index(0, 4));
        QTRY_COMPARE_WITH_TIMEOUT(inRgb(preview->shownImage()), exportedImage(folders, "0000.pcx"),
                                  kWait);
    }

    void zoomsByWholeFactorsWithSharpPixels() {
        Folders folders;
        const QString source = folders.source(QStringLiteral("menupic.res"));
        QVERIFY(writeFile(source, containerOf({imageItem(10, 8, 3), imageItem(900, 700, 1)})));
        auto form = makeForm(folders);
        zarn::ImagePreview* preview = form->imagePreview();
        open(*form, source);
        preview->toggleAction()->trigger();
        auto* canvas = preview->findChild<zarn::PixelCanvas*>(QStringLiteral("previewOriginal"));
        auto* pictures = preview->findChild<QScrollArea*>(QStringLiteral("previewScroll"));
        QTRY_VERIFY_WITH_TIMEOUT(!preview->shownImage().isNull(), kWait);

        // Fit: the largest whole factor at which the image fits into the panel.
        const QSize room = pictures->maximumViewportSize();
        const int fitting = std::min(room.width() / 10, room.height() / 8);
        QVERIFY(fitting >= 2);
        QCOMPARE(preview->zoom(), zarn::ImagePreview::kFit);
        QCOMPARE(preview->shownFactor(), fitting);
        QCOMPARE(canvas->shownSize(), QSize(10, 8) * fitting);
        QCOMPARE(preview->zoomText(), QStringLiteral("Fit (%1\u00D7)").arg(fitting));

        // The keys, once a click put the focus into the pictures.
        focusTable(*form);
        QTest::mouseClick(pictures->viewport(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(pictures->hasFocus(), kWait);
        const struct {
            Qt::Key key;
            int factor;
        } steps[] = {{Qt::Key_1, 1},       {Qt::Key_Plus, 2},          {Qt::Key_Plus, 3},
                     {Qt::Key_Minus, 2},   {Qt::Key_Minus, 1},         {Qt::Key_Minus, 1},
                     {Qt::Key_0, fitting}, {Qt::Key_Plus, fitting + 1}};
        for (const auto& step : steps) {
            QTest::keyClick(pictures, step.key);
            QCOMPARE(preview->shownFactor(), step.factor);
            QCOMPARE(canvas->shownSize(), QSize(10, 8) * step.factor);
        }
        for (int i = 0; i < 40; ++i) preview->zoomIn();
        QCOMPARE(preview->shownFactor(), zarn::ImagePreview::kMaxZoom);
        // Larger than the panel: it scrolls.
        QTRY_VERIFY_WITH_TIMEOUT(pictures->horizontalScrollBar()->maximum() > 0, kWait);

        // Every image pixel is a square of one colour: no smoothing.
        preview->setZoom(5);
        const QImage shown = canvas->grab().toImage();
        const QImage image = preview->shownImage();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x)
                for (const QPoint inside : {QPoint(0, 0), QPoint(4, 0), QPoint(2, 2), QPoint(4, 4)})
                    QCOMPARE(QColor(shown.pixel(QPoint(x * 5, y * 5) + inside)),
                             QColor(image.pixel(x, y)));

        // An image larger than the panel fits smaller; 1:1 shows it whole, to scroll.
        form->SG1->setCurrentIndex(form->itemModel()->index(1, 4));
        preview->setZoom(zarn::ImagePreview::kFit);
        QTRY_COMPARE_WITH_TIMEOUT(preview->shownImage().size(), QSize(900, 700), kWait);
        QCOMPARE(preview->shownFactor(), 0);
        QCOMPARE(preview->zoomText(), QStringLiteral("Fit (smaller)"));
        QVERIFY(canvas->shownSize().width() <= room.width() &&
                canvas->shownSize().height() <= room.height());
        preview->zoomIn();
        QCOMPARE(canvas->shownSize(), QSize(900, 700));
        QCOMPARE(preview->zoomText(), QStringLiteral("1:1"));
    }

    void namesTheIndexAndColourUnderTheMouse() {
        Folders folders;
        const QString source = folders.source(QStringLiteral("menupic.res"));
        QVERIFY(writeFile(source, containerOf({imageItem(6, 4, 40)})));
        auto form = makeForm(folders);
        zarn::ImagePreview* preview = form->imagePreview();
        open(*form, source);
        preview->toggleAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!preview->shownImage().isNull(), kWait);
        preview->setZoom(4);
        auto* canvas = preview->findChild<zarn::PixelCanvas*>(QStringLiteral("previewOriginal"));
        auto* palette = preview->findChild<zarn::PaletteView*>(QStringLiteral("previewPalette"));

        // The view holds the palette file's 256 colours (the test palette is a grey ramp).
        QCOMPARE(palette->colours().size(), 256);
        for (int i : {0, 1, 128, 255}) QCOMPARE(palette->colours()[i], qRgb(i, i, i));

        const auto moveTo = [](QWidget* widget, QPoint at) {
            QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &move);
        };
        // Pixel (x, y) of imageItem(6, 4, 40) holds index (y * 6 + x) * 3 + 40.
        const struct {
            QPoint at;
            QString text;
            int index;
        } points[] = {
            {{1, 1}, QStringLiteral("Pixel 0, 0: index 40, #282828 (40, 40, 40)"), 40},
            {{4 * 5 + 3, 4 * 2}, QStringLiteral("Pixel 5, 2: index 91, #5B5B5B (91, 91, 91)"), 91},
            {{23, 15}, QStringLiteral("Pixel 5, 3: index 109, #6D6D6D (109, 109, 109)"), 109},
        };
        for (const auto& point : points) {
            moveTo(canvas, point.at);
            QCOMPARE(preview->pointedText(), point.text);
            QCOMPARE(palette->marked(), point.index);
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(canvas, &leave);
        QCOMPARE(preview->pointedText(), QString());
        QCOMPARE(palette->marked(), -1);

        // Over the palette: the swatch's index and colour.
        moveTo(palette, palette->swatchRect(0x2A).center());
        QCOMPARE(preview->pointedText(), QStringLiteral("Index 42: #2A2A2A (42, 42, 42)"));
        QCOMPARE(palette->marked(), 42);
    }

    void showsAChangedPictureBesideTheOriginal() {
        Folders folders;
        const QString source = folders.source(QStringLiteral("menupic.res"));
        QList<QByteArray> items;
        for (int row = 0; row < 7; ++row) items.append(imageItem(4, 4, row));
        QVERIFY(writeFile(source, containerOf(items)));
        auto form = makeForm(folders);
        zarn::ImagePreview* preview = form->imagePreview();
        open(*form, source);
        preview->toggleAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!preview->shownImage().isNull(), kWait);
        QCOMPARE(preview->editedFile(), QString());

        const QString dat = folders.exportFolder + u'/';
        const QByteArray changed = imageItem(7, 5, 9) + paletteBytes();
        // Row: the file written into the export folder, and whether it counts as changed.
        const struct {
            int row;
            QString name;
            QByteArray bytes;
            bool shown;
        } cases[] = {
            {0, QStringLiteral("0000.pcx"), changed, true},
            {1, QStringLiteral("0001.pcx"), readFile(dat + QStringLiteral("0001.pcx")), false},
            {2, QStringLiteral("0002.PCX"), changed, true},  // beside the untouched export
            {3, QStringLiteral("0003.Pcx"), "not a picture", true},
            {4, QStringLiteral("0004.png"), pngOf(greyPicture(4, 4, 200)), true},
            {5, QStringLiteral("0005.PNG"), pngOf(filledPicture(3, 2, qRgb(255, 0, 0))), true},
            {6, QStringLiteral("0006.png"), pngOf(greyPicture(4, 4, 6)), false},  // same pixels
        };
        for (const auto& c : cases) QVERIFY(writeFile(dat + c.name, c.bytes));
        for (const auto& c : cases) {
            form->SG1->setCurrentIndex(form->itemModel()->index(c.row, 4));
            QTRY_COMPARE_WITH_TIMEOUT(
                preview->findChild<QLabel*>(QStringLiteral("previewTitle"))->text(),
                QStringLiteral("Item %1").arg(c.row), kWait);
            // The file of the row shown at the start shows once its change is noticed.
            QTRY_COMPARE_WITH_TIMEOUT(preview->editedFile(), c.shown ? dat + c.name : QString(),
                                      kWait);
            QCOMPARE(inRgb(preview->shownImage()),
                     decodedImage(imageItem(4, 4, c.row) + paletteBytes()));
        }
        auto* caption = preview->findChild<QLabel*>(QStringLiteral("previewEditedCaption"));
        // A PNG is shown as a pack would take it: its colours as the palette's indices; one
        // with a colour the palette lacks as it is, with the reason.
        const auto visit = [&](int row) {
            form->SG1->setCurrentIndex(form->itemModel()->index(row, 4));
            QTRY_COMPARE_WITH_TIMEOUT(
                preview->findChild<QLabel*>(QStringLiteral("previewTitle"))->text(),
                QStringLiteral("Item %1").arg(row), kWait);
        };
        visit(3);
        QVERIFY(caption->text().startsWith(
            QStringLiteral("Changed: 0003.Pcx\n\u26A0 Does not decode: ")));
        QVERIFY(preview->editedImage().isNull());
        visit(4);
        QCOMPARE(preview->editedImage().format(), QImage::Format_Indexed8);
        QCOMPARE(inRgb(preview->editedImage()), inRgb(greyPicture(4, 4, 200)));
        QCOMPARE(caption->text(), QStringLiteral("Changed: 0004.png"));
        visit(5);
        QCOMPARE(preview->editedImage().size(), QSize(3, 2));
        QVERIFY2(caption->text().startsWith(QStringLiteral("Changed: 0005.PNG\n\u26A0 ")) &&
                     caption->text().contains(QStringLiteral("palette")),
                 qPrintable(caption->text()));

        // Row 2: both pictures at one factor, side by side.
        form->SG1->setCurrentIndex(form->itemModel()->index(2, 4));
        QTRY_COMPARE_WITH_TIMEOUT(preview->editedFile(), dat + QStringLiteral("0002.PCX"), kWait);
        QCOMPARE(inRgb(preview->editedImage()), decodedImage(changed));
        auto* original = preview->findChild<zarn::PixelCanvas*>(QStringLiteral("previewOriginal"));
        auto* edited = preview->findChild<zarn::PixelCanvas*>(QStringLiteral("previewEdited"));
        QVERIFY(edited->isVisible());
        QCOMPARE(preview->editedImage().size(), QSize(7, 5));
        preview->setZoom(3);
        QCOMPARE(original->shownSize(), QSize(12, 12));
        QCOMPARE(edited->shownSize(), QSize(21, 15));
        QVERIFY(edited->geometry().left() > original->geometry().right());

        // Written while shown: the change appears at once, and goes when the export's bytes are
        // written back.
        form->SG1->setCurrentIndex(form->itemModel()->index(1, 4));
        QTRY_COMPARE_WITH_TIMEOUT(
            preview->findChild<QLabel*>(QStringLiteral("previewTitle"))->text(),
            QStringLiteral("Item 1"), kWait);
        const QByteArray exported = readFile(dat + QStringLiteral("0001.pcx"));
        QVERIFY(writeFile(dat + QStringLiteral("0001.pcx"), changed));
        QTRY_COMPARE_WITH_TIMEOUT(preview->editedFile(), dat + QStringLiteral("0001.pcx"), kWait);
        QCOMPARE(preview->editedImage().size(), QSize(7, 5));
        QVERIFY(writeFile(dat + QStringLiteral("0001.pcx"), exported));
        QTRY_COMPARE_WITH_TIMEOUT(preview->editedFile(), QString(), kWait);
        QVERIFY(!edited->isVisible());
    }

    void itsEdgeDragsItWider() {
        Folders folders;
        const QString source = folders.source(QStringLiteral("menupic.res"));
        QVERIFY(writeFile(source, containerOf({imageItem(4, 4, 0)})));
        auto form = makeForm(folders);
        zarn::ImagePreview* preview = form->imagePreview();
        open(*form, source);
        preview->toggleAction()->trigger();
        auto* edge = preview->findChild<QWidget*>(QStringLiteral("previewEdge"));
        QVERIFY(edge && edge->isVisible());
        QCOMPARE(edge->cursor().shape(), Qt::SizeHorCursor);
        const QWidget* cells = form->SG1->viewport();

        const auto drag = [&](int by) {
            const QPoint start(2, edge->height() / 2);
            const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
                QMouseEvent event(type, at, edge->mapToGlobal(at), Qt::LeftButton, buttons,
                                  Qt::NoModifier);
                QApplication::sendEvent(edge, &event);
            };
            send(QEvent::MouseButtonPress, start, Qt::LeftButton);
            send(QEvent::MouseMove, start + QPoint(by, 0), Qt::LeftButton);
            send(QEvent::MouseButtonRelease, start + QPoint(by, 0), Qt::NoButton);
        };
        const int before = preview->width();
        drag(-120);  // to the left: wider, the right edge stays on the table's
        QCOMPARE(preview->width(), before + 120);
        QCOMPARE(preview->geometry().right(),
                 cells->geometry().translated(form->SG1->pos()).right());
        // The share is kept when the window grows.
        const double share = double(preview->width()) / cells->width();
        form->resize(1100, 600);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(preview->width() - share * cells->width()) <= 2, kWait);
        // Never over the whole table, never narrower than its least width.
        drag(-5000);
        QCOMPARE(preview->width(), cells->width() - 60);
        drag(5000);
        QCOMPARE(preview->width(), zarn::ImagePreview::kMinWidth);
    }
    // Save RES on an image container writes every picture back, and a picture edited in dat/
    // in its place; the table and the preview then show the items as written.
    void saveKeepsThePicturesAndPutsEditedOnesBack() {
        Folders folders;
        const QByteArray first = imageItem(5, 3, 1), second = imageItem(8, 4, 2);
        const QByteArray original = containerOf({first, QByteArray(1, '\0'), second});
        const QString source = folders.source(QStringLiteral("menupic.res"));
        const QString output = folders.exportFolder + QStringLiteral("/menupic.res");
        QVERIFY(writeFile(source, original));
        auto form = makeForm(folders);
        zarn::ImagePreview* preview = form->imagePreview();
        preview->toggleAction()->trigger();
        open(*form, source);

        // The text cells of image rows take no typing.
        focusTable(*form);
        QVERIFY(!(form->itemModel()->flags(form->itemModel()->index(0, 4)) & Qt::ItemIsEditable));
        QVERIFY(form->SG1->editor()->isReadOnly());
        QTest::keyClicks(form->SG1->editor(), QStringLiteral("typed"));
        QCOMPARE(form->itemTable().rows[0].text, std::string());

        // Unedited: the container comes back as it was.
        BoxSeen ready;
        CLICK_AND_ANSWER(form->btnSaveRes, DialogScript::readBox(&ready));
        QCOMPARE(ready.text, QStringLiteral("Output File Ready: ") + output);
        QCOMPARE(readFile(output), original);
        QVERIFY(!form->btnSaveRes->isEnabled());

        // A picture redrawn larger in dat/ replaces its item; the notice names the new size.
        open(*form, source);
        const QByteArray larger = imageItem(10, 6, 9);
        QVERIFY(writeFile(folders.exportFolder + QStringLiteral("/0002.pcx"),
                          larger + paletteBytes()));
        CLICK_AND_ANSWER(form->btnSaveRes, DialogScript::readBox(&ready));
        QCOMPARE(ready.text, QStringLiteral("Output File Ready: ") + output +
                                 QStringLiteral("\n\nitem 2: 8\u00D74 \u2192 10\u00D76"));
        QCOMPARE(readFile(output), containerOf({first, QByteArray(1, '\0'), larger}));
        const auto& rows = form->itemTable().rows;
        QCOMPARE(rows[2].size, std::int32_t(larger.size()));
        QCOMPARE(form->itemModel()->index(2, 3).data().toString(), QString::number(larger.size()));
        form->SG1->setCurrentIndex(form->itemModel()->index(2, 4));
        QTRY_COMPARE_WITH_TIMEOUT(inRgb(preview->shownImage()), exportedImage(folders, "0002.pcx"),
                                  kWait);

        // A picture that cannot go back is named, and the earlier output stays.
        open(*form, source);
        QVERIFY(writeFile(folders.exportFolder + QStringLiteral("/0000.pcx"),
                          QByteArray("not a picture") + paletteBytes()));
        BoxSeen refused;
        CLICK_AND_ANSWER(form->btnSaveRes, DialogScript::readBox(&refused));
        QCOMPARE(refused.icon, QMessageBox::Critical);
        QVERIFY2(refused.text.contains(folders.exportFolder + QStringLiteral("/0000.pcx: unknown file type")),
                 qPrintable(refused.text));
        QVERIFY(refused.text.endsWith(QStringLiteral("nothing written.")));
        QCOMPARE(readFile(output), containerOf({first, QByteArray(1, '\0'), larger}));
        QVERIFY(form->btnSaveRes->isEnabled());
    }
};

QTEST_MAIN(WindowPreviewTest)
#include "window_preview_test.moc"
