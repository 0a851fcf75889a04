// restext's CSV reader on arbitrary bytes, and the CSV writer's texts read back.
#include <fuzzer/FuzzedDataProvider.h>

#include "CodePage.h"
#include "CsvFile.h"
#include "FuzzChecks.h"
#include "Utf.h"

namespace {

using namespace zarn;

// Any bytes as a translation file: read or refused with a located message, never anything else.
void readAnything(std::string_view text) {
    try {
        const std::vector<TranslationEntry> entries = readCsvText(text, "fuzz.csv");
        long line = 0;
        for (const TranslationEntry& entry : entries) {
            FUZZ_CHECK(entry.line > line);  // records in file order, each on its own line
            line = entry.line;
        }
    } catch (const TranslationError& error) {
        FUZZ_CHECK(std::string_view(error.what()).starts_with("fuzz.csv:"));
    }
}

// Texts and translations decoded from any bytes in a code page, written as restext exports
// them and the window writes them: the records read back hold the same indexes, texts and
// translations, the file's separator is the comma, and the source column names the page.
void writeAndReadBack(FuzzedDataProvider& data) {
    static const CodePage pages[] = {*CodePage::byName("windows-1252"),
                                     *CodePage::byName("windows-1251"),
                                     *CodePage::byName("windows-932")};
    const CodePage& page = pages[data.ConsumeIntegralInRange<std::size_t>(0, 2)];
    std::vector<SourceEntry> entries;
    while (data.remaining_bytes() > 0 && entries.size() < 64) {
        SourceEntry entry;
        entry.index = static_cast<std::int32_t>(entries.size());
        entry.offset = data.ConsumeIntegral<std::int32_t>();
        entry.text = page.decode(data.ConsumeRandomLengthString(4096));
        entry.translation = page.decode(data.ConsumeRandomLengthString(512));
        entries.push_back(std::move(entry));
    }
    const std::string file = writeCsv(entries, page.name());
    FUZZ_CHECK(csvSeparatorOf(file, "written.csv") == ',');
    const std::vector<CsvRecord> records = parseCsv(file, "written.csv");
    FUZZ_CHECK(records.size() == entries.size() + 1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::vector<std::string>& fields = records[i + 1].fields;
        FUZZ_CHECK(fields.size() == 6);
        FUZZ_CHECK(fields[0] == std::to_string(entries[i].index));
        FUZZ_CHECK(fields[1] == std::to_string(entries[i].offset));
        const std::optional<std::u16string> text = utf::utf8ToUtf16(fields[4]);
        FUZZ_CHECK(text == entries[i].text);
        FUZZ_CHECK(utf::utf8ToUtf16(fields[5]) == entries[i].translation);
        std::string bytes;
        FUZZ_CHECK(page.encode(*text, bytes));  // and so back to the container's bytes
    }
    // As import reads it: the translations (a record with no field but its index is one too)
    // and the code page named by the source column.
    std::string codePage;
    const std::vector<TranslationEntry> read = readCsvText(file, "written.csv", &codePage);
    FUZZ_CHECK(codePage == page.name());
    FUZZ_CHECK(read.size() == entries.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        FUZZ_CHECK(read[i].translation == entries[i].translation);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readAnything({reinterpret_cast<const char*>(data), size});
    FuzzedDataProvider provider(data, size);
    writeAndReadBack(provider);
    return 0;
}
