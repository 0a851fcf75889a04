/*
 * Writes listed texts as CSV and reads translations back from it. Reading goes through three
 * steps: csvSeparatorOf tries the candidate separators on the first line until one yields the
 * needed column names, parseCsv splits the whole text with that separator, and readCsv turns the
 * records after the header into entries. Each record carries the line it began on, so that
 * problems can be reported by file and line. Problems in the content are thrown as
 * TranslationError, and no partial result is returned.
 */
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
    // Quotes inside are doubled, so a"b is written as "a""b"; parseCsv undoes this.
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
        // The text is the one field that can hold commas, quotes or line breaks; the numbers
        // before it need no quoting.
        appendField(out, entry.text.toStdString());
        out += ",\r\n";  // the translation, empty
    }
    return out;
}

std::vector<CsvRecord> parseCsv(std::string_view text, const std::string& name, char separator) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    auto fail = [&name](long line, const std::string& problem) {
        return TranslationError(name + ":" + std::to_string(line) + ": " + problem);
    };
    // Gives the length of the line break at i, or 0 for none. A lone '\r' is no break and stays in
    // its field.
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
    // An open record keeps the loop going at the end of the text: after the last separator of
    // "a,b," one more pass adds the empty third field.
    while (i < text.size() || recordOpen) {
        if (!recordOpen) {
            // The previous record may have been moved into the results, so it is rebuilt before
            // use.
            record = CsvRecord{};
            record.line = line;
            fields.clear();
            recordOpen = true;
        }
        std::string field;
        bool quoted = false;
        if (i < text.size() && text[i] == '"') {
            quoted = true;
            // Remembered because an unclosed quote runs to the end of the text, where the current
            // line would no longer point to its start.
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
                // Counting only '\n' makes a CRLF inside quotes one line; both of its characters
                // stay in the field.
                if (text[i] == '\n') ++line;
                field += text[i++];
            }
            if (i < text.size() && text[i] != separator && lineBreakAt(i) == 0) {
                throw fail(line, "text after the closing quote of a field");
            }
        } else {
            while (i < text.size() && text[i] != separator && lineBreakAt(i) == 0) {
                if (text[i] == '"') {
                    throw fail(line,
                               "a quote inside an unquoted field (quote the whole field and "
                               "double the quote)");
                }
                field += text[i++];
            }
        }
        fields.push_back(std::move(field));

        if (i < text.size() && text[i] == separator) {
            ++i;
            // The record stays open, so the next pass reads its next field.
            continue;
        }
        if (i < text.size()) {
            i += lineBreakAt(i);
            ++line;
        }
        recordOpen = false;
        // A blank line gives no record but has been counted in the line numbers. A line holding
        // just "" is quoted and does become a record.
        const bool emptyLine = fields.size() == 1 && fields[0].empty() && !quoted;
        if (emptyLine) continue;
        // Decoding can wait until the fields are split, because in UTF-8 the bytes of quotes,
        // separators and line breaks never occur inside a longer character.
        for (const std::string& bytes : fields) {
            // Every character kept: a U+FEFF at the start of a field too.
            QStringDecoder decoder(
                QStringConverter::Utf8,
                QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
            // The conversion to QString happens in this call, so hasError() has to be asked after
            // it.
            record.fields.push_back(decoder.decode(QByteArrayView(bytes)));
            if (decoder.hasError()) throw fail(record.line, "the text is not valid UTF-8");
        }
        records.push_back(std::move(record));
    }
    return records;
}

namespace {

struct Columns {
    // -1 stands for a column that was not found; 0 is a valid column.
    std::ptrdiff_t index = -1;
    std::ptrdiff_t translation = -1;
    bool found() const { return index >= 0 && translation >= 0; }
};

Columns columnsNamedIn(const std::vector<QString>& names) {
    Columns columns;
    for (std::size_t column = 0; column < names.size(); ++column) {
        const QString name = names[column].trimmed().toLower();
        // The first column of a name wins, and case and surrounding spaces do not matter: " Index
        // " matches.
        if (name == u"index" && columns.index < 0) columns.index = std::ptrdiff_t(column);
        if (name == u"translation" && columns.translation < 0) {
            columns.translation = std::ptrdiff_t(column);
        }
    }
    return columns;
}

const char* separatorName(char separator) {
    return separator == ';' ? "\";\" (semicolon)" : separator == '\t' ? "a tab" : "\",\" (comma)";
}

}  // namespace

char csvSeparatorOf(std::string_view text, const std::string& name) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    // Only the first line is tried, so the body plays no part in choosing the separator.
    std::string_view header = text.substr(0, text.find('\n'));
    if (header.ends_with('\r')) header.remove_suffix(1);
    std::vector<QString> namesFound;
    char separatorFound = ',';
    std::size_t mostFields = 0;
    for (const char separator : kCsvSeparators) {
        std::vector<CsvRecord> records;
        try {
            records = parseCsv(header, name, separator);
        } catch (const TranslationError&) {
            // A separator that fails to parse only rules itself out: "index";"translation" read
            // with a comma has text after a closing quote, yet reads well with a semicolon.
            continue;
        }
        // An empty line yields no record with any separator, so trying the others is pointless.
        if (records.empty()) break;
        if (columnsNamedIn(records.front().fields).found()) return separator;
        // For the error message, the separator that splits the line into the most fields is kept;
        // on a tie the earlier one stays.
        if (records.front().fields.size() > mostFields) {
            mostFields = records.front().fields.size();
            separatorFound = separator;
            namesFound = records.front().fields;
        }
    }
    std::string message = name +
                          ":1: the first record must name the columns \"index\" and "
                          "\"translation\"";
    if (!namesFound.empty()) {
        message += std::string("; read with the separator ") + separatorName(separatorFound) +
                   ", it names ";
        for (std::size_t i = 0; i < namesFound.size() && i < 8; ++i) {
            message += (i > 0 ? ", \"" : "\"") + namesFound[i].toStdString() + "\"";
        }
        if (namesFound.size() > 8) message += ", ...";
    }
    throw TranslationError(message);
}

std::vector<TranslationEntry> readCsv(const std::string& path) {
    const std::string text = readWholeFile(path);
    // The separator is settled before the full parse starts, so a header without the needed
    // columns is reported ahead of any problem further down.
    const std::vector<CsvRecord> records = parseCsv(text, path, csvSeparatorOf(text, path));
    const Columns columns = records.empty() ? Columns{} : columnsNamedIn(records.front().fields);
    const std::ptrdiff_t indexColumn = columns.index;
    const std::ptrdiff_t translationColumn = columns.translation;
    if (!columns.found()) {
        throw TranslationError(path +
                               ":1: the first record must name the columns \"index\" "
                               "and \"translation\"");
    }

    std::vector<TranslationEntry> entries;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        auto fieldAt = [&record](std::ptrdiff_t column) {
            // A record may be shorter than the header; its absent fields read as empty.
            return std::size_t(column) < record.fields.size() ? record.fields[std::size_t(column)]
                                                              : QString();
        };
        bool allEmpty = true;
        for (const QString& field : record.fields) allEmpty = allEmpty && field.isEmpty();
        // Records made of separators alone, such as ",,,", are dropped instead of becoming entries
        // without a key.
        if (allEmpty) continue;
        TranslationEntry entry;
        // The key is trimmed but the translation is not, since spaces at its ends belong to the
        // text.
        entry.key = fieldAt(indexColumn).trimmed();
        entry.translation = fieldAt(translationColumn);
        entry.line = record.line;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace zarn
