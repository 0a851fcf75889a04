#include "CsvFile.h"

#include <QStringDecoder>

namespace zarn {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void appendField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string writeCsv(const std::vector<SourceEntry>& entries) {
    std::string out(kByteOrderMark);
    bool first = true;
    for (const char* column : kCsvColumns) {
        if (!first) out += ',';
        out += column;
        first = false;
    }
    out += "\r\n";
    for (const SourceEntry& entry : entries) {
        out += std::to_string(entry.index) + ',' + std::to_string(entry.offset) + ',' +
               std::to_string(entry.position) + ',' + std::to_string(entry.size) + ',';
        appendField(out, entry.text.toStdString());
        out += ",\r\n";  // the translation, empty
    }
    return out;
}

std::vector<CsvRecord> parseCsv(std::string_view text, const std::string& name) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    auto fail = [&name](long line, const std::string& problem) {
        return TranslationError(name + ":" + std::to_string(line) + ": " + problem);
    };
    auto lineBreakAt = [&text](std::size_t i) {
        if (text[i] == '\n') return std::size_t{1};
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return std::size_t{2};
        return std::size_t{0};
    };

    std::vector<CsvRecord> records;
    CsvRecord record;
    std::vector<std::string> fields;
    long line = 1;
    std::size_t i = 0;
    bool recordOpen = false;
    while (i < text.size() || recordOpen) {
        if (!recordOpen) {
            record = CsvRecord{};
            record.line = line;
            fields.clear();
            recordOpen = true;
        }
        std::string field;
        bool quoted = false;
        if (i < text.size() && text[i] == '"') {
            quoted = true;
            const long opened = line;
            ++i;
            for (;;) {
                if (i >= text.size()) {
                    throw fail(opened, "a quoted field is not closed");
                }
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (text[i] == '\n') ++line;
                field += text[i++];
            }
            if (i < text.size() && text[i] != ',' && lineBreakAt(i) == 0) {
                throw fail(line, "text after the closing quote of a field");
            }
        } else {
            while (i < text.size() && text[i] != ',' && lineBreakAt(i) == 0) {
                if (text[i] == '"') {
                    throw fail(line,
                               "a quote inside an unquoted field (quote the whole field and "
                               "double the quote)");
                }
                field += text[i++];
            }
        }
        fields.push_back(std::move(field));

        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        if (i < text.size()) {
            i += lineBreakAt(i);
            ++line;
        }
        recordOpen = false;
        const bool emptyLine = fields.size() == 1 && fields[0].empty() && !quoted;
        if (emptyLine) continue;
        for (const std::string& bytes : fields) {
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            record.fields.push_back(decoder.decode(QByteArrayView(bytes)));
            if (decoder.hasError()) throw fail(record.line, "the text is not valid UTF-8");
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<TranslationEntry> readCsv(const std::string& path) {
    const std::vector<CsvRecord> records = parseCsv(readWholeFile(path), path);
    std::ptrdiff_t indexColumn = -1;
    std::ptrdiff_t translationColumn = -1;
    if (!records.empty()) {
        const std::vector<QString>& names = records.front().fields;
        for (std::size_t column = 0; column < names.size(); ++column) {
            const QString name = names[column].trimmed().toLower();
            if (name == u"index" && indexColumn < 0) indexColumn = std::ptrdiff_t(column);
            if (name == u"translation" && translationColumn < 0) {
                translationColumn = std::ptrdiff_t(column);
            }
        }
    }
    if (indexColumn < 0 || translationColumn < 0) {
        throw TranslationError(path +
                               ":1: the first record must name the columns \"index\" "
                               "and \"translation\"");
    }

    std::vector<TranslationEntry> entries;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        auto fieldAt = [&record](std::ptrdiff_t column) {
            return std::size_t(column) < record.fields.size() ? record.fields[std::size_t(column)]
                                                              : QString();
        };
        bool allEmpty = true;
        for (const QString& field : record.fields) allEmpty = allEmpty && field.isEmpty();
        if (allEmpty) continue;
        TranslationEntry entry;
        entry.key = fieldAt(indexColumn).trimmed();
        entry.translation = fieldAt(translationColumn);
        entry.line = record.line;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace zarn
