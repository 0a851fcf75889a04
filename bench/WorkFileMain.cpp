// resbench-workfile [ITEMS]: what the window's work file costs on a large open container (default
// 1,000,000 items): the texts of a generated text container in the item table under its model,
// as an Open leaves them, and a PO file that translates every one of them, in a temporary
// folder. Prints the median and the slowest of three runs of
//
//   load translation   read the PO file, take its entries as restext import does, and put the
//                      texts into the table as one undo step (marks and placeholder checks
//                      included): what Ctrl+Shift+O runs after its dialog
//   load CSV           the same from the CSV file
//   write translation  the table as a PO file, every text translated, written to disk: what
//                      Ctrl+Shift+S runs after its dialog
//   write as CSV       the same as CSV
// with the median of the processor time used (which a busy machine inflates less), then the peak
// resident memory.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ContainerGenerator.h"
#include "ContainerSteps.h"
#include "ItemTableModel.h"
#include "ListedTexts.h"
#include "RunTimes.h"
#include "WorkFile.h"

namespace {

using namespace zarn;

constexpr int kRuns = 3;

void measure(const char* name, const std::function<void()>& step,
             const std::function<void()>& prepare = {}) {
    bench::measureRuns(name, 20, kRuns, step, prepare);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::size_t items =
        bench::itemsArgument(argc, argv, 1, "usage: resbench-workfile [ITEMS]");
    if (items == 0) return 2;
    ItemTable table = bench::listedTextTable(items);
    const CodePage codePage = *CodePage::byName("windows-1252");
    ItemTableModel model(table, codePage);
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    const std::string poPath = folder.filePath(QStringLiteral("bench.po")).toStdString();
    const std::string csvPath = folder.filePath(QStringLiteral("bench.csv")).toStdString();

    // The work file to load: every text translated (here: marked as such at its end).
    {
        std::vector<std::pair<int, std::string>> translated;
        translated.reserve(table.rows.size());
        for (int r = 0; r < static_cast<int>(table.rows.size()); ++r)
            translated.emplace_back(r, table.rows[std::size_t(r)].text + " [de]");
        model.replaceTexts(std::move(translated));
        bench::writeWholeFile(poPath, workFileText(model.session(), TranslationFormat::Po,
                                                   "bench.res", "2026-01-01 00:00+0000"));
        bench::writeWholeFile(csvPath, workFileText(model.session(), TranslationFormat::Csv,
                                                    "bench.res", "2026-01-01 00:00+0000"));
        model.undoEdit();
        model.startAfresh();
    }
    std::printf("%zu texts\n", table.rows.size());

    bool loaded = false;
    std::size_t changed = 0;
    const auto measureLoad = [&](const char* name, const std::string& path) {
        measure(
            name,
            [&] {
                LoadedWorkFile file = readWorkFile(path, table.rows.size(), codePage);
                changed = model.loadTranslation(std::move(file.texts));
                loaded = true;
            },
            [&] {
                if (loaded) model.undoEdit();
                model.startAfresh();
            });
        if (changed != table.rows.size()) std::abort();
        std::printf("  (%zu texts changed)\n", changed);
    };
    measureLoad("load CSV", csvPath);
    measureLoad("load translation", poPath);
    // As the window writes: part by part into the file.
    const auto writeTranslation = [&](const std::string& path, TranslationFormat format) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) std::abort();
        writeWorkFile(model.session(), format, "bench.res", "2026-01-01 00:00+0000",
                      [file](std::string_view part) {
                          if (std::fwrite(part.data(), 1, part.size(), file) != part.size())
                              std::abort();
                      });
        if (std::fclose(file) != 0) std::abort();
    };
    measure("write translation", [&] { writeTranslation(poPath, TranslationFormat::Po); });
    measure("write as CSV", [&] { writeTranslation(csvPath, TranslationFormat::Csv); });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-20s %8.1f MiB\n", "peak memory", static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
}
