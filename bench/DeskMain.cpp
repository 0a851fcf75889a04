// resbench-desk [ITEMS]: what drawing and typing cost in the window's table at a million rows
// (default 1,000,000) once a translation has been loaded into it: every text changed (so every
// row is edited and has a source), every tenth one losing its placeholders (so it is marked),
// shown in the item grid with the detail pane beside it, offscreen. Prints the median and the
// slowest of nine runs of
//
//   paint rows         one screen of rows drawn at the end of the table (cells, edit colours,
//                      marks)
//   keystroke          a text typed into the last row's cell, stored into the table (its undo,
//                      source and mark kept), then the grid's rows and the pane drawn anew
//   move down          the current row moved to another row near the end: the detail pane
//                      shows it, and both are drawn anew
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ContainerGenerator.h"
#include "ContainerSteps.h"
#include "DetailPane.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "ListedTexts.h"

namespace {

using namespace zarn;

constexpr int kRuns = 9;

void measure(const char* name, const std::function<void(int)>& step) {
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        step(run);
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-12s median %8.2f ms   slowest %8.2f ms\n", name, ms[kRuns / 2], ms.back());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::size_t items =
        bench::itemsArgument(argc, argv, 100, "usage: resbench-desk [ITEMS of at least 100]");
    if (items == 0) return 2;
    ItemTable table = bench::listedTextTable(items);
    for (ItemRow& row : table.rows) row.text += " %d";
    const CodePage codePage = *CodePage::byName("windows-1252");
    ItemTableModel model(table, codePage);
    {
        std::vector<std::pair<int, std::string>> translated;
        translated.reserve(table.rows.size());
        for (int r = 0; r < static_cast<int>(table.rows.size()); ++r) {
            std::string text = table.rows[std::size_t(r)].text + " [de]";
            if (r % 10 == 0) text.resize(text.size() - 8);  // " %d [de]" gone: marked
            translated.emplace_back(r, std::move(text));
        }
        model.loadTranslation(std::move(translated));
    }
    std::printf("%zu texts, %zu marked\n", table.rows.size(), model.placeholderProblemCount());

    QWidget window;
    window.resize(1100, 600);
    auto* grid = new ItemGrid(&window);
    grid->setGeometry(0, 0, 1100, 600);
    grid->setItemModel(&model);
    auto* pane = new DetailPane(
        grid, &model, [&model] { model.undoEdit(); }, [&model] { model.redoEdit(); }, &window);
    window.show();
    pane->toggleAction()->setChecked(true);
    const int last = static_cast<int>(table.rows.size()) - 1;
    const QModelIndex lastText = model.index(last, ItemTableModel::TextColumn);
    grid->setCurrentIndex(lastText);
    static_cast<QTableView*>(grid)->scrollTo(lastText);
    // Drawn into an image (grab): offscreen, a repaint of a window never exposed draws nothing.
    const auto draw = [&] {
        grid->viewport()->grab();
        pane->grab();
    };
    draw();

    measure("paint rows", [&](int) { grid->viewport()->grab(); });
    measure("keystroke", [&](int run) {
        const QString typed = model.data(lastText, Qt::EditRole).toString() + QChar(u'a' + run);
        model.setData(lastText, typed, Qt::EditRole);
        QCoreApplication::processEvents();
        draw();
    });
    measure("move down", [&](int run) {
        grid->setCurrentIndex(model.index(last - kRuns + run, ItemTableModel::TextColumn));
        QCoreApplication::processEvents();
        draw();
    });
    return 0;
}
