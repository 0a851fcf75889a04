/*
 * Converts between a translation file and the texts of the item table. readWorkFile yields row
 * numbers with their new bytes and the code page those bytes are in; workFileText builds a header
 * and one entry per table row, and returns the whole as a string without writing a file.
 */
#include "WorkFile.h"

#include "CsvFile.h"
#include "ItemTableModel.h"
#include "PoFile.h"
#include "TranslatedTexts.h"

namespace zarn {

LoadedWorkFile readWorkFile(const std::string& path, std::size_t rowCount,
                            const CodePage& current) {
    const TranslationFile file = readTranslationFile(path);
    // The code page is settled before the texts, because translatedTexts needs it to produce their
    // bytes.
    LoadedWorkFile loaded{{}, codePageForTranslation(std::nullopt, file.codePage, path, current)};
    std::vector<TranslatedText> texts = translatedTexts(file, path, rowCount, loaded.codePage);
    loaded.texts.reserve(texts.size());
    for (TranslatedText& text : texts)
        loaded.texts.emplace_back(static_cast<int>(text.index), std::move(text.bytes));
    return loaded;
}

std::string workFileText(const ItemTableModel& model, TranslationFormat format,
                         const std::string& containerName, const std::string& creationDate) {
    const CodePage& page = model.codePage();
    std::string out;
    if (format == TranslationFormat::Csv) {
        out = csvHeaderText(page.name());
    } else {
        PoHeader header;
        header.containerName = containerName;
        header.codePage = page.name();
        header.creationDate = creationDate;
        header.templateFile = format == TranslationFormat::Pot;
        out = poHeaderText(header);
    }
    const auto& rows = model.table().rows;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ItemRow& row = rows[static_cast<std::size_t>(r)];
        const std::string_view listed = model.listedText(r);
        const std::string_view current = model.currentText(r);
        SourceEntry entry{row.index, row.offset, row.position, row.size, page.decode(listed), {}};
        // An unchanged row normally keeps an empty translation. One marked as translated as listed
        // repeats its own text instead, so that it can be told from a row nobody has translated.
        if (current != listed)
            entry.translation = page.decode(current);
        else if (model.sources().translatedAsListed(r))
            entry.translation = entry.text;
        if (format == TranslationFormat::Csv)
            appendCsvRecord(out, std::move(entry));
        else
            appendPoEntry(out, std::move(entry));
    }
    return out;
}

}  // namespace zarn
