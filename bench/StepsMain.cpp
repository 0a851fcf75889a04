// resbench-steps: the in-memory steps of Open and Save (Google Benchmark), without the disk:
// listing the header and offset table with the trace, cutting the texts, the relayout and the
// writing of the rebuilt container into memory. Shows what the commands cost beyond their file
// work, and that each step grows linearly with the number of items.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "Commands.h"
#include "ContainerGenerator.h"
#include "ContainerSteps.h"

namespace {

using namespace zarn;

const std::string& containerOf(std::int64_t items) {
    static std::map<std::int64_t, std::string> made;
    auto& bytes = made[items];
    if (bytes.empty()) bytes = bench::makeTextContainer(static_cast<std::size_t>(items), 1);
    return bytes;
}

// Keeps only the count of bytes written.
class CountingOutput final : public OutputFile {
public:
    const std::string& path() const override { return path_; }
    void write(const void*, std::size_t count) override { written += count; }
    std::size_t written = 0;

private:
    std::string path_ = "memory";
};

void listed(ItemTable& table, const std::string& bytes) {
    std::string trace;
    listItems(bytes, table, trace);
    for (ItemRow& row : table.rows) row.text = itemText(bytes, row);
}

void ListItems(benchmark::State& state) {
    const std::string& bytes = containerOf(state.range(0));
    for (auto _ : state) {
        ItemTable table;
        std::string trace;
        listItems(bytes, table, trace);
        benchmark::DoNotOptimize(trace.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void CutTexts(benchmark::State& state) {
    const std::string& bytes = containerOf(state.range(0));
    ItemTable table;
    std::string trace;
    listItems(bytes, table, trace);
    for (auto _ : state) {
        for (ItemRow& row : table.rows) row.text = itemText(bytes, row);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void RelayoutAndWrite(benchmark::State& state) {
    const std::string& bytes = containerOf(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ItemTable table;
        listed(table, bytes);
        CountingOutput output;
        state.ResumeTiming();
        relayout(table);
        writeItems(table, output);
        benchmark::DoNotOptimize(output.written);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(ListItems)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(CutTexts)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(RelayoutAndWrite)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
