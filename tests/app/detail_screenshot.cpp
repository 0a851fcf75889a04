// Takes the README's picture of the detail pane: the sample text container open, a text
// translated with its line break lost, the pane showing the row and the find bar stepping
// through the texts with problems. Run by scripts/screenshot under Xvfb.
#include <QAction>
#include <QApplication>

#include "DetailPane.h"
#include "FindBar.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "Messages.h"
#include "Screenshot.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zarn::setUpApplication();
    if (argc != 4) {
        qCritical("usage: detail_screenshot PROGRAM_FOLDER CONTAINER OUT.png");
        return 2;
    }
    TForm1 form(QString::fromLocal8Bit(argv[1]), QStringLiteral(ZARN_PROGRAM_EXE));
    return openArrangeAndSave(
        form, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), [&] {
            zarn::ItemTableModel* model = form.itemModel();
            const auto text = [&](int row) {
                return model->index(row, zarn::ItemTableModel::TextColumn);
            };
            model->setData(text(6), QStringLiteral("Du hast 25 Goldm\u00FCnzen gefunden."));
            model->setData(text(13),
                           QStringLiteral("Die Br\u00FCcke ist eingest\u00FCrzt.\u21A4\u21B5"
                                          "Nimm die F\u00E4hre."));
            model->setData(text(14), QStringLiteral("Gold:\u21E525 Silber:\u21E57"));
            form.detailPane()->toggleAction()->setChecked(true);
            form.findBar()->showFind();
            form.findBar()->setScope(zarn::FindBar::ProblemTexts);
            form.SG1->setCurrentIndex(text(0));
            form.findBar()->findNext();
        });
}
