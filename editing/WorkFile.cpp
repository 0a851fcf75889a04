#include "WorkFile.h"

#include <exception>
#include <optional>

#include "CsvFile.h"
#include "EditSession.h"
#include "PoFile.h"
#include "TranslatedTexts.h"

namespace zarn {

namespace {

// A PO file's entries go from the reader through the rule straight into the list of new texts:
// the file's entries are never all held. The rule needs the code page the header names, so
// entries before the header (gettext's tools write it first) wait for it, copied.
LoadedWorkFile readPoWorkFile(const std::string& path, std::size_t rowCount,
                              const CodePage& current) {
    struct Waiting {
        std::string key;
        std::string translation;
        bool fuzzy;
        long line;
    };
    LoadedWorkFile loaded{{}, current};
    // Room for a text a row, as a file written from the window gives: the list is not moved
    // again and again as it grows. Room not used is never touched.
    loaded.texts.reserve(rowCount);
    std::optional<TranslatedTextRule> rule;
    std::exception_ptr pageRefused;  // told once the file itself was read without error
    std::vector<Waiting> waiting;
    TranslatedText text;
    const auto take = [&](const PoTranslation& entry) {
        if (!rule) return;
        if (rule->takeUtf8(entry.key, entry.translation, entry.fuzzy, entry.line, text))
            loaded.texts.emplace_back(static_cast<int>(text.index), std::move(text.bytes));
    };
    bool pageKnown = false;
    const auto knowPage = [&](const std::string& named) {
        pageKnown = true;
        try {
            loaded.codePage = codePageForTranslation(std::nullopt, named, path, current);
            rule.emplace(path, rowCount, loaded.codePage, true);
        } catch (const TranslationError&) {
            pageRefused = std::current_exception();
        }
        for (const Waiting& entry : waiting)
            take({entry.key, entry.translation, entry.fuzzy, entry.line});
        waiting = {};
    };
    readPoTranslations(
        path,
        [&](std::string_view named) {
            if (!pageKnown) knowPage(std::string(named));
        },
        [&](const PoTranslation& entry) {
            if (pageKnown)
                take(entry);
            else
                waiting.push_back({std::string(entry.key), std::string(entry.translation),
                                   entry.fuzzy, entry.line});
        });
    if (!pageKnown) knowPage("");
    if (pageRefused) std::rethrow_exception(pageRefused);
    rule->finish();
    return loaded;
}

// The same for a CSV file, whose first record names the code page before any entry.
LoadedWorkFile readCsvWorkFile(const std::string& path, std::size_t rowCount,
                               const CodePage& current) {
    const ByteBuffer text = readFileBytes(path);
    LoadedWorkFile loaded{{}, current};
    loaded.texts.reserve(rowCount);  // as for a PO file
    std::optional<TranslatedTextRule> rule;
    std::exception_ptr pageRefused;  // told once the file itself was read without error
    TranslatedText newText;
    readCsvTranslations(
        text.view(), path,
        [&](const std::string& named) {
            try {
                loaded.codePage = codePageForTranslation(std::nullopt, named, path, current);
                rule.emplace(path, rowCount, loaded.codePage, false);
            } catch (const TranslationError&) {
                pageRefused = std::current_exception();
            }
        },
        [&](const CsvTranslation& entry) {
            if (!rule) return;
            if (rule->takeUtf8(entry.key, entry.translation, false, entry.line, newText))
                loaded.texts.emplace_back(static_cast<int>(newText.index),
                                          std::move(newText.bytes));
        });
    if (pageRefused) std::rethrow_exception(pageRefused);
    rule->finish();
    return loaded;
}

}  // namespace

LoadedWorkFile readWorkFile(const std::string& path, std::size_t rowCount,
                            const CodePage& current) {
    TranslationFormat format{};
    if (!translationFormatOf(path, format)) readTranslationFile(path);  // refuses the name
    if (format == TranslationFormat::Csv) return readCsvWorkFile(path, rowCount, current);
    return readPoWorkFile(path, rowCount, current);
}

std::string workFileText(const EditSession& session, TranslationFormat format,
                         const std::string& containerName, const std::string& creationDate) {
    std::string text;
    writeWorkFile(session, format, containerName, creationDate,
                  [&text](std::string_view part) { text += part; });
    return text;
}

void writeWorkFile(const EditSession& session, TranslationFormat format,
                   const std::string& containerName, const std::string& creationDate,
                   const std::function<void(std::string_view)>& write) {
    // Handed on in parts of about this size: few calls, little memory.
    constexpr std::size_t kPartSize = std::size_t{1} << 20;
    const CodePage& page = session.codePage();
    std::string out;
    out.reserve(kPartSize + kPartSize / 4);
    if (format == TranslationFormat::Csv) {
        out += csvHeaderText(page.name());
    } else {
        PoHeader header;
        header.containerName = containerName;
        header.codePage = page.name();
        header.creationDate = creationDate;
        header.templateFile = format == TranslationFormat::Pot;
        out += poHeaderText(header);
    }
    const auto& rows = session.table().rows;
    SourceEntry entry;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ItemRow& row = rows[static_cast<std::size_t>(r)];
        const std::string_view listed = session.listedText(r);
        const std::string_view current = session.currentText(r);
        entry.index = row.index;
        entry.offset = row.offset;
        entry.position = row.position;
        entry.size = row.size;
        page.decode(listed, entry.text);
        if (current != listed)
            page.decode(current, entry.translation);
        else if (session.sources().translatedAsListed(r))
            entry.translation = entry.text;
        else
            entry.translation.clear();
        if (format == TranslationFormat::Csv)
            appendCsvRecord(out, entry);
        else
            appendPoEntry(out, entry);
        if (out.size() >= kPartSize) {
            write(out);
            out.clear();
        }
    }
    if (!out.empty()) write(out);
}

std::string workFileLoadedMessage(const std::string& path, std::size_t changed,
                                  std::size_t translated) {
    return "Translation loaded from " + path + ": " + std::to_string(changed) + " of its " +
           std::to_string(translated) + " translated entries changed a text";
}

std::string refusedLoadMessage(const TranslationError& refused) {
    std::string message = refused.what();
    // The reader speaks of what restext import would have written.
    constexpr std::string_view kWritten = "nothing written";
    if (message.ends_with(kWritten))
        message.replace(message.size() - kWritten.size(), kWritten.size(), "nothing changed");
    return message;
}

std::string notAWorkFileMessage(const std::string& path) {
    return "\"" + path + "\" is neither a .po nor a .csv file";
}

std::string workFileWrittenMessage(const std::string& path) {
    return "Translation written: " + path;
}

}  // namespace zarn
