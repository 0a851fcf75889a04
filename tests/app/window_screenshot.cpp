// Takes the README's picture of the window: opens a sample container through the real open
// dialog, as a user would, and saves what the window shows. Run by scripts/screenshot under Xvfb.
#include <QApplication>
#include <QLineEdit>

#include "FindBar.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "Messages.h"
#include "Screenshot.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zarn::setUpApplication();
    if (argc != 4) {
        qCritical("usage: window_screenshot PROGRAM_FOLDER CONTAINER OUT.png");
        return 2;
    }
    TForm1 form(QString::fromLocal8Bit(argv[1]), QStringLiteral(ZARN_PROGRAM_EXE));
    // What a translator sees at work: one text edited (marked), the find bar showing its
    // matches, and the current row holding a line break.
    return openArrangeAndSave(
        form, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), [&] {
            zarn::ItemTableModel* model = form.itemModel();
            model->setData(model->index(6, zarn::ItemTableModel::TextColumn),
                           QStringLiteral("Du hast 25 Goldm\u00FCnzen gefunden."));
            form.findBar()->showFind();
            form.findBar()->findField()->setText(QStringLiteral("game"));
            form.findBar()->findNext();
            form.SG1->setCurrentIndex(model->index(13, zarn::ItemTableModel::TextColumn));
        });
}
