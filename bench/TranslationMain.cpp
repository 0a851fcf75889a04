// resbench-translation [ENTRIES] [FOLDER]: what writing and reading a translation file costs
// through the translation library, for ENTRIES items (default 1,000,000) of texts like the
// generated containers' (5 to 60 characters, a line break, a conversion or a game code now and
// then, every other one translated). The files go to FOLDER (default the temporary folder) and
// are removed afterwards. Prints one line per step with the median and the slowest of three
// runs and the median processor time, the file sizes, and the peak resident memory.
//
//   write po / csv     the whole file's text (writePo, writeCsv) and writing it to the disk
//   read po / csv      reading the file back into entries (readPo, readCsv)
//   new texts          turning the read PO entries into the container's new bytes
//                      (translatedTexts, windows-1252)
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CsvFile.h"
#include "PoFile.h"
#include "RunTimes.h"
#include "TranslatedTexts.h"

namespace {

using namespace zarn;

constexpr int kRuns = 3;

void measure(const char* name, const std::function<void()>& step) {
    bench::measureRuns(name, 14, kRuns, step);
}

std::vector<SourceEntry> generatedEntries(std::size_t count) {
    std::mt19937 random(1);
    const auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
    static constexpr std::u16string_view kWords[] = {u"gold", u"the", u"gate", u"caf\u00e9",
                                                     u"key", u"%d", u"^C3", u"\n", u"{0}",
                                                     u"quest", u"\"hi\"", u"ferry"};
    std::vector<SourceEntry> entries(count);
    std::int32_t position = static_cast<std::int32_t>(10 + 4 * (count + 1));
    for (std::size_t i = 0; i < count; ++i) {
        SourceEntry& entry = entries[i];
        const unsigned length = 5 + below(56);
        while (entry.text.size() < length) {
            if (!entry.text.empty()) entry.text += u' ';
            entry.text += kWords[below(std::size(kWords))];
        }
        entry.text.resize(length);
        if (i % 2 == 0) entry.translation = u"\u00fc" + entry.text;
        entry.index = static_cast<std::int32_t>(i);
        entry.position = position;
        entry.offset = position - entries[0].position;
        entry.size = static_cast<std::int32_t>(length + 1);
        position += entry.size;
    }
    return entries;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "resbench-translation: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const std::filesystem::path folder =
        (argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path()) /
        ("resbench-translation-" + std::to_string(std::random_device()()));
    std::filesystem::create_directory(folder);
    const std::string po = (folder / "bench.po").string();
    const std::string csv = (folder / "bench.csv").string();

    const std::vector<SourceEntry> entries = generatedEntries(count);
    std::printf("%zu entries\n", count);
    const PoHeader header{"benchtext.res", "windows-1252", "2026-12-15 05:58+0000", false};
    measure("write po", [&] { writeFile(po, writePo(entries, header)); });
    measure("write csv", [&] { writeFile(csv, writeCsv(entries, "windows-1252")); });
    std::printf("%-14s %8.1f MiB (po)   %8.1f MiB (csv)\n", "file size",
                static_cast<double>(std::filesystem::file_size(po)) / (1024 * 1024),
                static_cast<double>(std::filesystem::file_size(csv)) / (1024 * 1024));

    TranslationFile read;
    measure("read po", [&] { read = readTranslationFile(po); });
    measure("read csv", [&] { readTranslationFile(csv); });
    const CodePage western = *CodePage::byName("windows-1252");
    std::size_t translated = 0;
    measure("new texts", [&] { translated = translatedTexts(read, po, count, western).size(); });
    std::printf("%-14s %zu of %zu entries translated\n", "", translated, read.entries.size());

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-14s %8.1f MiB\n", "peak memory", static_cast<double>(usage.ru_maxrss) / 1024);
    std::filesystem::remove_all(folder);
    return 0;
}
