// Takes the README's picture of the window: opens a sample container through the real open
// dialog, as a user would, and saves what the window shows. Run by scripts/screenshot under Xvfb.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "DialogScript.h"
#include "FindBar.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "Messages.h"
#include "UResText.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zarn::setUpApplication();
    if (argc != 4) {
        qCritical("usage: window_screenshot PROGRAM_FOLDER CONTAINER OUT.png");
        return 2;
    }
    const QString container = QString::fromLocal8Bit(argv[2]);
    TForm1 form(QString::fromLocal8Bit(argv[1]), QStringLiteral(ZARN_PROGRAM_EXE));
    form.show();

    int status = 1;
    // Everything below waits for what the window does, never for time: the script answers the
    // dialogs as they come up, and the picture is taken once the events that the new current
    // row posted (the editor, the scroll bars' layout) have been handled.
    QTimer::singleShot(0, [&] {
        BoxSeen done;
        DialogScript script({DialogScript::chooseFile(container), DialogScript::readBox(&done)});
        form.btnOpenRes->click();
        if (!script.finished() || !script.problems().isEmpty() || done.text != "Done") {
            qCritical("the Open did not complete: %s", qPrintable(script.problems().join("; ")));
            QApplication::exit(1);
            return;
        }
        // What a translator sees at work: one text edited (marked), the find bar showing its
        // matches, and the current row holding a line break.
        zarn::ItemTableModel* model = form.itemModel();
        model->setData(model->index(6, zarn::ItemTableModel::TextColumn),
                       QStringLiteral("Du hast 25 Goldm\u00FCnzen gefunden."));
        form.findBar()->showFind();
        form.findBar()->findField()->setText(QStringLiteral("game"));
        form.findBar()->findNext();
        form.SG1->setCurrentIndex(model->index(13, zarn::ItemTableModel::TextColumn));
        QTimer::singleShot(0, [&] {
            QCoreApplication::sendPostedEvents();
            status = form.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
            QApplication::exit(status);
        });
    });
    QTimer::singleShot(30000, [] { QApplication::exit(1); });  // never hangs
    QApplication::exec();
    return status;
}
