// The image preview: shown and hidden on demand without moving the window's controls, the
// current row's image decoded from the held container as the export writes it, a mark and the
// reason for an item that does not decode, and a bounded cache while stepping through rows.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "DialogScript.h"
#include "ImagePreview.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "Messages.h"
#include "PcxFixtures.h"
#include "PcxImage.h"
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
        auto form = makeForm(folders);
        zarn::ImagePreview* preview = form->imagePreview();
        QVERIFY(preview);
        QVERIFY(!preview->isVisible());
        const QList<QRect> before = controlPlaces(*form);
        QCOMPARE(form->size(), QSize(792, 486));

        // Ctrl+P shows it over the right side of the table's cells, nothing moves.
        focusTable(*form);
        QTest::keyClick(form->SG1->editor(), Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(preview->isVisible(), kWait);
        QCOMPARE(controlPlaces(*form), before);
        const QRect cells = form->SG1->viewport()->geometry().translated(form->SG1->pos());
        QVERIFY(cells.contains(preview->geometry()));
        QCOMPARE(preview->geometry().right(), cells.right());
        QCOMPARE(preview->statusText(),
                 QStringLiteral("Open an image container to see its images."));
        // The keys stay with the table.
        QVERIFY(form->SG1->editor()->hasFocus());

        // Its close button hides it; Ctrl+P again shows it; the window keeps its layout.
        preview->findChild<QToolButton*>(QStringLiteral("previewClose"))->click();
        QVERIFY(!preview->isVisible());
        QVERIFY(!preview->toggleAction()->isChecked());
        QCOMPARE(controlPlaces(*form), before);

        // Resized, the panel follows the table's right edge.
        preview->toggleAction()->trigger();
        form->resize(1000, 700);
        QTRY_COMPARE_WITH_TIMEOUT(
            preview->geometry().right(),
            form->SG1->viewport()->geometry().translated(form->SG1->pos()).right(), kWait);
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

        QTRY_COMPARE_WITH_TIMEOUT(preview->shownImage(), exportedImage(folders, "0000.pcx"), kWait);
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
        QTRY_COMPARE_WITH_TIMEOUT(preview->shownImage(), exportedImage(folders, "0004.pcx"), kWait);

        // After a Save (which reopens the container and relays out the table) the rows still
        // show the source's images.
        BoxSeen ready;
        CLICK_AND_ANSWER(form->btnSaveRes, DialogScript::readBox(&ready));
        goTo(0);
        QTRY_COMPARE_WITH_TIMEOUT(preview->shownImage(), exportedImage(folders, "0000.pcx"), kWait);
    }

    void aTextContainerHasNoImages() {
        Folders folders;
        const QString texts = folders.source(QStringLiteral("menutext.res"));
        QVERIFY(writeFile(texts, textContainerOf({"One"})));
        auto form = makeForm(folders);
        form->imagePreview()->toggleAction()->trigger();
        open(*form, texts);
        QTRY_COMPARE_WITH_TIMEOUT(form->imagePreview()->statusText(),
                                  QStringLiteral("A text container holds no images."), kWait);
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
        // 300 images of 256 x 200 pixels decode to 46 MB, more than the cache holds.
        Folders folders;
        QList<QByteArray> items;
        for (int i = 0; i < 300; ++i) {
            std::vector<std::uint8_t> indices(256 * 200);
            for (std::size_t p = 0; p < indices.size(); ++p)
                indices[p] = static_cast<std::uint8_t>(p / 97 + i);
            items.append(QByteArray::fromStdString(zarn::test::pcxItem(256, 200, indices)));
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
        QVERIFY(preview->cachedBytes() > zarn::ImagePreview::kCacheBytes - 256 * 200 * 3);
        QCOMPARE(preview->shownImage(), exportedImage(folders, "0299.pcx"));

        // The first rows left the cache; going back decodes them again.
        form->SG1->setCurrentIndex(form->itemModel()->index(0, 4));
        QTRY_COMPARE_WITH_TIMEOUT(preview->shownImage(), exportedImage(folders, "0000.pcx"), kWait);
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
        QTRY_COMPARE_WITH_TIMEOUT(preview->shownImage(), exportedImage(folders, "0002.pcx"),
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
