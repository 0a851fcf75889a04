// Takes the README's picture of the image preview: opens the sample image container through the
// real open dialog, shows the preview with Ctrl+P on one row, enlarged by a whole factor, points
// the mouse at one of its pixels (the palette view marks its colour) and saves what the window
// shows. Run by scripts/screenshot under Xvfb.
#include <QAction>
#include <QApplication>
#include <QMouseEvent>

#include "ImagePreview.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "Messages.h"
#include "PixelCanvas.h"
#include "Screenshot.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zarn::setUpApplication();
    if (argc != 6) {
        qCritical("usage: preview_screenshot PROGRAM_FOLDER CONTAINER ROW ZOOM OUT.png");
        return 2;
    }
    const int row = QString::fromLocal8Bit(argv[3]).toInt();
    const int zoom = QString::fromLocal8Bit(argv[4]).toInt();
    TForm1 form(QString::fromLocal8Bit(argv[1]), QStringLiteral(ZARN_PROGRAM_EXE));
    return openArrangeAndSave(
        form, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[5]), [&] {
            form.SG1->setCurrentIndex(
                form.itemModel()->index(row, zarn::ItemTableModel::TextColumn));
            zarn::ImagePreview* preview = form.imagePreview();
            preview->toggleAction()->trigger();
            preview->setZoom(zoom);
            // The mouse over a pixel a third of the way in: its index and colour are named.
            auto* canvas =
                preview->findChild<zarn::PixelCanvas*>(QStringLiteral("previewOriginal"));
            const QPoint at(canvas->width() / 3, canvas->height() / 3);
            QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(canvas, &move);
        });
}
