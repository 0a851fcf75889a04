// Prints what the item table's views cost next to the item rows they show: reads a container
// (make one with `resbench-gen text big.res 1000000`) into an item table, then shows it in the
// grid. A benchmark, not a test: it prints figures and never fails on them.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <fstream>
#include <iostream>
#include <string>

#include "Commands.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "QtCodePage.h"

namespace {

long residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: window_rows_bench CONTAINER\n";
        return 2;
    }
    const auto codePage = zarn::CodePage::byName("windows-1252");
    zarn::ItemTable table;
    std::string trace;

    const long start = residentKb();
    {
        auto source = zarn::systemFileSystem().openRead(argv[1]);
        zarn::readContainer(*source, zarn::ContainerKind::Text, table, trace);
    }
    trace = std::string();
    const long withRows = residentKb();

    QElapsedTimer timer;
    timer.start();
    zarn::ItemTableModel model(table, *codePage);
    zarn::ItemGrid grid;
    grid.resize(781, 423);
    grid.setItemModel(&model);
    grid.show();
    QTest::qWait(100);
    const qint64 showMs = timer.elapsed();
    grid.scrollToBottom();
    QTest::qWait(100);
    const long withView = residentKb();

    std::cout << "rows: " << table.rows.size() << "\n"
              << "item rows and texts: " << (withRows - start) / 1024 << " MB\n"
              << "model and grid: " << (withView - withRows) / 1024 << " MB\n"
              << "grid shown in: " << showMs << " ms\n";
    return 0;
}
