// Takes the README's picture of the image preview: opens the sample image container through the
// real open dialog, shows the preview with Ctrl+P on one row and saves what the window shows.
// Run by scripts/screenshot under Xvfb.
#include <QAction>
#include <QApplication>

#include "ImagePreview.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "Messages.h"
#include "Screenshot.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zarn::setUpApplication();
    if (argc != 5) {
        qCritical("usage: preview_screenshot PROGRAM_FOLDER CONTAINER ROW OUT.png");
        return 2;
    }
    const int row = QString::fromLocal8Bit(argv[3]).toInt();
    TForm1 form(QString::fromLocal8Bit(argv[1]), QStringLiteral(ZARN_PROGRAM_EXE));
    return openArrangeAndSave(
        form, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[4]), [&] {
            form.SG1->setCurrentIndex(
                form.itemModel()->index(row, zarn::ItemTableModel::TextColumn));
            form.imagePreview()->toggleAction()->trigger();
        });
}
