#include "WorkFile.h"

#include <exception>
#include <optional>

#include "CsvFile.h"
#include "EditSession.h"
#include "PoFile.h"
#include "TranslatedTexts.h"

namespace zarn {

namespace {

// The new texts of a translation file, taken entry by entry as its reader hands them on, by the
// rule of the code page the file names. A page the program does not know, or one that
// conflicts, is told only once the file itself was read without error.
class WorkFileTexts {
public:
    WorkFileTexts(const std::string& path, std::size_t rowCount, const CodePage& current,
                  bool fromPo)
        : m_path(path), m_rowCount(rowCount), m_current(current), m_fromPo(fromPo),
          m_loaded{{}, current} {
        // Room for a text a row, as a file written from the window gives: the list is not
        // moved again and again as it grows. Room not used is never touched.
        m_loaded.texts.reserve(rowCount);
    }

    // The page the file names ("" for none), before any entry is taken.
    void pageNamed(const std::string& named) {
        try {
            m_loaded.codePage = codePageForTranslation(std::nullopt, named, m_path, m_current);
            m_rule.emplace(m_path, m_rowCount, m_loaded.codePage, m_fromPo);
        } catch (const TranslationError&) {
            m_pageRefused = std::current_exception();
        }
    }

    void take(std::string_view key, std::string_view translation, bool fuzzy, long line) {
        if (!m_rule) return;
        if (m_rule->takeUtf8(key, translation, fuzzy, line, m_text))
            m_loaded.texts.emplace_back(static_cast<int>(m_text.index), std::move(m_text.bytes));
    }

    // Throws what was refused: the page, or every entry refused.
    LoadedWorkFile finish() {
        if (m_pageRefused) std::rethrow_exception(m_pageRefused);
        m_rule->finish();
        return std::move(m_loaded);
    }

private:
    const std::string& m_path;
    std::size_t m_rowCount;
    const CodePage& m_current;
    bool m_fromPo;
    LoadedWorkFile m_loaded;
    std::optional<TranslatedTextRule> m_rule;
    std::exception_ptr m_pageRefused;
    TranslatedText m_text;
};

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
    WorkFileTexts texts(path, rowCount, current, true);
    bool pageKnown = false;
    std::vector<Waiting> waiting;
    const auto knowPage = [&](const std::string& named) {
        pageKnown = true;
        texts.pageNamed(named);
        for (const Waiting& entry : waiting)
            texts.take(entry.key, entry.translation, entry.fuzzy, entry.line);
        waiting = {};
    };
    readPoTranslations(
        path,
        [&](std::string_view named) {
            if (!pageKnown) knowPage(std::string(named));
        },
        [&](const PoTranslation& entry) {
            if (pageKnown)
                texts.take(entry.key, entry.translation, entry.fuzzy, entry.line);
            else
                waiting.push_back({std::string(entry.key), std::string(entry.translation),
                                   entry.fuzzy, entry.line});
        });
    if (!pageKnown) knowPage("");
    return texts.finish();
}

// The same for a CSV file, whose first record names the code page before any entry.
LoadedWorkFile readCsvWorkFile(const std::string& path, std::size_t rowCount,
                               const CodePage& current) {
    const ByteBuffer text = readFileBytes(path);
    WorkFileTexts texts(path, rowCount, current, false);
    readCsvTranslations(
        text.view(), path, [&](const std::string& named) { texts.pageNamed(named); },
        [&](const CsvTranslation& entry) {
            texts.take(entry.key, entry.translation, false, entry.line);
        });
    return texts.finish();
}

}  // namespace

LoadedWorkFile readWorkFile(const std::string& path, std::size_t rowCount,
                            const CodePage& current) {
    if (translationFormatOfFile(path) == TranslationFormat::Csv)
        return readCsvWorkFile(path, rowCount, current);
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
