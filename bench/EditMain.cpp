// resbench-edit [ITEMS]: what finding and replacing cost on a large open container, in memory
// (no disk, no window): the texts of a generated text container (default 1,000,000 items) in
// the item table under its model, as an Open leaves them. Prints one line per step with the
// median and the slowest of five runs, then the peak resident memory.
//
//   find next (far)    from the first row to an occurrence in the last row only: every text is
//                      decoded and searched once
//   find next (near)   to the next occurrence of a common word
//   count              the "Match k of n" tally: every text searched to its end
//   replace all        a common word in every text that holds it, as one undo step, through the
//                      model (what the Replace All button runs after its search)
//   undo / redo        of that replace all
// and the heap that one replace all adds to the edit history.
#include <malloc.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "ContainerGenerator.h"
#include "ContainerSteps.h"
#include "ItemTableModel.h"
#include "ListedTexts.h"
#include "QtCodePage.h"
#include "TextSearch.h"

namespace {

using namespace zarn;

constexpr int kRuns = 5;

// The heap in use now, in MiB (freed memory that the process keeps does not count).
double heapInUseMiB() { return static_cast<double>(mallinfo2().uordblks) / (1024 * 1024); }

// Runs `step` kRuns times (each after `prepare`, untimed) and prints the median and the slowest
// of the time that passed, and the median of the processor time used (which a busy machine
// inflates less).
void measure(const char* name, const std::function<void()>& step,
             const std::function<void()>& prepare = {}) {
    std::vector<double> ms;
    std::vector<double> cpuMs;
    for (int run = 0; run < kRuns; ++run) {
        if (prepare) prepare();
        QElapsedTimer clock;
        const double cpuBefore = bench::cpuSeconds();
        clock.start();
        step();
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        cpuMs.push_back((bench::cpuSeconds() - cpuBefore) * 1e3);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpuMs.begin(), cpuMs.end());
    std::printf("%-26s median %7.1f ms   slowest %7.1f ms   CPU median %7.1f ms\n", name,
                ms[kRuns / 2], ms.back(), cpuMs[kRuns / 2]);
}

void measurePage(ItemTable& table, const char* pageName) {
    const CodePage codePage = *CodePage::byName(pageName);
    ItemTableModel model(table, codePage);
    const TextSearch search(table, codePage);
    const int last = static_cast<int>(table.rows.size()) - 1;
    std::printf("%s, %d texts\n", pageName, last + 1);

    const SearchQuery far{QStringLiteral("zanzibar"), Qt::CaseInsensitive};
    const SearchQuery near{QStringLiteral("dragon"), Qt::CaseInsensitive};
    const SearchQuery gold{QStringLiteral("gold"), Qt::CaseInsensitive};
    measure("find next (far)", [&] {
        if (!search.next(far, 0, 0)) std::abort();
    });
    measure("find next (near)", [&] {
        if (!search.next(near, 0, 0)) std::abort();
    });
    qsizetype total = 0;
    measure("count", [&] { total = search.tally(gold, last, 0).total; });

    std::size_t changedTexts = 0;
    bool replaced = false;
    const auto undoIfReplaced = [&] {
        if (replaced) model.undoEdit();
        replaced = false;
    };
    measure(
        "replace all",
        [&] {
            TextSearch::Replacement result = search.replaceAll(gold, QStringLiteral("silver"));
            changedTexts = result.texts.size();
            model.replaceTexts(std::move(result.texts));
            replaced = true;
        },
        undoIfReplaced);
    measure(
        "  of which the search",
        [&] { changedTexts = search.replaceAll(gold, QStringLiteral("silver")).texts.size(); },
        undoIfReplaced);
    std::printf("  (%lld occurrences of \"gold\" in %zu texts)\n", static_cast<long long>(total),
                changedTexts);
    measure(
        "undo of the replace all", [&] { model.undoEdit(); },
        [&] {
            TextSearch::Replacement result = search.replaceAll(gold, QStringLiteral("silver"));
            model.replaceTexts(std::move(result.texts));
        });
    measure(
        "redo of the replace all", [&] { model.redoEdit(); }, [&] { model.undoEdit(); });
    model.undoEdit();

    // What the edit history holds after one Replace All (its originals and its step).
    model.startAfresh();
    const double before = heapInUseMiB();
    TextSearch::Replacement result = search.replaceAll(gold, QStringLiteral("silver"));
    model.replaceTexts(std::move(result.texts));
    std::printf("heap that one replace all adds (its originals and its step): %.1f MiB\n",
                heapInUseMiB() - before);
    model.undoEdit();
    model.startAfresh();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::size_t items = bench::itemsArgument(argc, argv, 1, "usage: resbench-edit [ITEMS]");
    if (items == 0) return 2;
    ItemTable table = bench::listedTextTable(items);
    // The one occurrence that a far search must reach.
    table.rows.back().text += " Zanzibar";
    std::printf("peak with the texts listed: %.0f MiB\n", bench::peakResidentKb() / 1024);

    measurePage(table, "windows-1252");
    measurePage(table, "windows-932");
    std::printf("peak: %.0f MiB\n", bench::peakResidentKb() / 1024);
    return 0;
}
