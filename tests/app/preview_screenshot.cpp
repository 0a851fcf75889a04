// Takes the README's picture of the image preview: opens the sample image container through the
// real open dialog, shows the preview with Ctrl+P on one row and saves what the window shows.
// Run by scripts/screenshot under Xvfb.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "DialogScript.h"
#include "ImagePreview.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "Messages.h"
#include "UResText.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zarn::setUpApplication();
    if (argc != 5) {
        qCritical("usage: preview_screenshot PROGRAM_FOLDER CONTAINER ROW OUT.png");
        return 2;
    }
    const QString container = QString::fromLocal8Bit(argv[2]);
    const int row = QString::fromLocal8Bit(argv[3]).toInt();
    TForm1 form(QString::fromLocal8Bit(argv[1]), QStringLiteral(ZARN_PROGRAM_EXE));
    form.show();

    int status = 1;
    QTimer::singleShot(500, [&] {
        BoxSeen done;
        DialogScript script({DialogScript::chooseFile(container), DialogScript::readBox(&done)});
        form.btnOpenRes->click();
        if (!script.finished() || !script.problems().isEmpty() || done.text != "Done") {
            qCritical("the Open did not complete: %s", qPrintable(script.problems().join("; ")));
            QApplication::exit(1);
            return;
        }
        form.SG1->setCurrentIndex(form.itemModel()->index(row, zarn::ItemTableModel::TextColumn));
        form.imagePreview()->toggleAction()->trigger();
        QTimer::singleShot(500, [&] {
            status = form.grab().save(QString::fromLocal8Bit(argv[4])) ? 0 : 1;
            QApplication::exit(status);
        });
    });
    QTimer::singleShot(30000, [] { QApplication::exit(1); });  // never hangs
    QApplication::exec();
    return status;
}
