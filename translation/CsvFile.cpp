#include "CsvFile.h"

#include <algorithm>
#include <utility>

#include "Utf.h"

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

std::string csvSourceColumnName(const std::string& codePage) {
    return "source (" + codePage + ")";
}

std::string writeCsv(const std::vector<SourceEntry>& entries, const std::string& codePage) {
    std::string out = csvHeaderText(codePage);
    for (const SourceEntry& entry : entries) appendCsvRecord(out, entry);
    return out;
}

std::string csvHeaderText(const std::string& codePage) {
    std::string out(kByteOrderMark);
    bool first = true;
    for (const char* column : kCsvColumns) {
        if (!first) out += ',';
        const bool source = std::string_view(column) == "source";
        appendField(out, source && !codePage.empty() ? csvSourceColumnName(codePage) : column);
        first = false;
    }
    out += "\r\n";
    return out;
}

void appendCsvRecord(std::string& out, const SourceEntry& entry) {
    for (const std::int32_t number : {entry.index, entry.offset, entry.position, entry.size}) {
        appendNumber(out, number);
        out += ',';
    }
    std::string text;
    appendUtf8(text, entry.text);
    appendField(out, text);
    out += ',';
    text.clear();
    appendUtf8(text, entry.translation);
    appendField(out, text);
    out += "\r\n";
}

namespace {

// The records of text, field by field: onField(column, field) for each field as it ends, then
// onRecord(line, emptyLine) where its record ends (emptyLine: a line with nothing on it, which
// is no record); the scan ends early when onRecord returns false. Only the field in hand is held,
// so memory stays with the caller's choice of what to keep, however many fields a record has.
template <typename OnField, typename OnRecord>
void scanCsv(std::string_view text, const std::string& name, char separator, OnField onField,
             OnRecord onRecord) {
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

    std::string field;
    long line = 1;
    long recordLine = 1;
    std::size_t column = 0;
    std::size_t i = 0;
    bool recordOpen = false;
    while (i < text.size() || recordOpen) {
        if (!recordOpen) {
            recordLine = line;
            column = 0;
            recordOpen = true;
        }
        field.clear();
        bool quoted = false;
        if (i < text.size() && text[i] == '"') {
            quoted = true;
            const long opened = line;
            ++i;
            for (;;) {
                // The text up to the next quote, at once.
                const std::size_t quote = text.find('"', i);
                if (quote == std::string_view::npos) {
                    throw fail(opened, "a quoted field is not closed");
                }
                const std::string_view run = text.substr(i, quote - i);
                line += static_cast<long>(std::count(run.begin(), run.end(), '\n'));
                field += run;
                i = quote;
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            if (i < text.size() && text[i] != separator && lineBreakAt(i) == 0) {
                throw fail(line, "text after the closing quote of a field");
            }
        } else {
            const std::size_t start = i;
            while (i < text.size() && text[i] != separator && lineBreakAt(i) == 0) {
                if (text[i] == '"') {
                    throw fail(line,
                               "a quote inside an unquoted field (quote the whole field and "
                               "double the quote)");
                }
                ++i;
            }
            field += text.substr(start, i - start);
        }
        // Every character kept: a U+FEFF at the start of a field too.
        if (!utf::isValidUtf8(field)) throw fail(recordLine, "the text is not valid UTF-8");
        const bool emptyLine = column == 0 && field.empty() && !quoted;
        onField(column++, std::as_const(field));

        if (i < text.size() && text[i] == separator) {
            ++i;
            continue;
        }
        if (i < text.size()) {
            i += lineBreakAt(i);
            ++line;
        }
        recordOpen = false;
        if (!onRecord(recordLine, emptyLine)) return;
    }
}

}  // namespace

std::vector<CsvRecord> parseCsv(std::string_view text, const std::string& name, char separator) {
    std::vector<CsvRecord> records;
    CsvRecord record;
    scanCsv(
        text, name, separator,
        [&record](std::size_t, const std::string& field) { record.fields.push_back(field); },
        [&records, &record](long line, bool emptyLine) {
            record.line = line;
            if (!emptyLine) records.push_back(std::move(record));
            record = CsvRecord{};
            return true;
        });
    return records;
}

namespace {

// Whether c is white space: the blank and line-end controls and Unicode's space separators.
bool isWhiteSpace(char32_t c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The code point of well-formed UTF-8 that starts at text[at]; length receives its bytes.
char32_t codePointAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i) {
        c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    return c;
}

// Well-formed UTF-8 without white space at either end.
std::string trimmed(std::string_view text) {
    std::size_t length = 0;
    while (!text.empty() && isWhiteSpace(codePointAt(text, 0, length))) text.remove_prefix(length);
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        if (!isWhiteSpace(codePointAt(text, start, length))) break;
        text.remove_suffix(text.size() - start);
    }
    return std::string(text);
}

std::string asciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

struct Columns {
    std::string codePage;  // named by the source column, "" for none
    std::ptrdiff_t index = -1;
    std::ptrdiff_t translation = -1;
    // Where a column read is named a second time (-1: it is not): either could be meant.
    std::ptrdiff_t indexAgain = -1;
    std::ptrdiff_t translationAgain = -1;
    bool found() const { return index >= 0 && translation >= 0; }
};

// Notes a column of the first record named `name` at `column`: the first time, or again.
void noteColumn(std::ptrdiff_t column, std::ptrdiff_t& first, std::ptrdiff_t& again) {
    if (first < 0) {
        first = column;
    } else if (again < 0) {
        again = column;
    }
}

// Refuses a first record that names a column read twice, naming the columns (counted from 1).
void requireEachColumnOnce(const Columns& columns, const std::string& name) {
    std::string message;
    const auto check = [&](const char* column, std::ptrdiff_t first, std::ptrdiff_t again) {
        if (again < 0) return;
        if (!message.empty()) message += '\n';
        message += name + ":1: the column \"" + column + "\" is named twice (columns " +
                   std::to_string(first + 1) + " and " + std::to_string(again + 1) +
                   "): which one to read is not clear; rename or remove one";
    };
    check("index", columns.index, columns.indexAgain);
    check("translation", columns.translation, columns.translationAgain);
    if (!message.empty()) throw TranslationError(message);
}

const char* separatorName(char separator) {
    return separator == ';' ? "\";\" (semicolon)" : separator == '\t' ? "a tab" : "\",\" (comma)";
}

// The separator of the file's first record and where it names the columns read, as
// csvSeparatorOf tells them.
struct CsvLayout {
    char separator = ',';
    Columns columns;
};

CsvLayout csvLayoutOf(std::string_view text, const std::string& name) {
    constexpr std::size_t kNamesShown = 8;
    std::vector<std::string> namesFound;
    std::size_t mostFields = 0;
    char separatorFound = ',';
    for (const char separator : kCsvSeparators) {
        // The first record only, and of its names only the first few for the message.
        Columns columns;
        std::vector<std::string> names;
        std::size_t fields = 0;
        bool complete = false;
        try {
            scanCsv(
                text, name, separator,
                [&](std::size_t column, const std::string& field) {
                    // Only ASCII letters lower-case to these names.
                    const std::string lower = asciiLower(trimmed(field));
                    if (lower == "index")
                        noteColumn(std::ptrdiff_t(column), columns.index, columns.indexAgain);
                    if (lower == "translation") {
                        noteColumn(std::ptrdiff_t(column), columns.translation,
                                   columns.translationAgain);
                    }
                    if (columns.codePage.empty()) columns.codePage = codePageOfCsvColumn(field);
                    if (names.size() <= kNamesShown) names.push_back(trimmed(field));
                    ++fields;
                },
                [&](long, bool emptyLine) {
                    if (emptyLine) {
                        names.clear();
                        fields = 0;
                        return true;
                    }
                    complete = true;
                    return false;
                });
        } catch (const TranslationError&) {
            if (!complete) continue;  // this separator cannot even read the first record
        }
        if (!complete) break;  // no record at all
        if (columns.found()) {
            requireEachColumnOnce(columns, name);
            return {separator, columns};
        }
        if (fields > mostFields) {
            mostFields = fields;
            separatorFound = separator;
            namesFound = std::move(names);
        }
    }
    std::string message = name +
                          ":1: the first record must name the columns \"index\" and "
                          "\"translation\"";
    if (!namesFound.empty()) {
        message += std::string("; read with the separator ") + separatorName(separatorFound) +
                   ", it names ";
        for (std::size_t i = 0; i < namesFound.size() && i < kNamesShown; ++i) {
            message += (i > 0 ? ", \"" : "\"") + namesFound[i] + "\"";
        }
        if (mostFields > kNamesShown) message += ", ...";
    }
    throw TranslationError(message);
}

}  // namespace

char csvSeparatorOf(std::string_view text, const std::string& name) {
    return csvLayoutOf(text, name).separator;
}

std::string codePageOfCsvColumn(std::string_view columnName) {
    const std::string name = asciiLower(trimmed(columnName));
    if (!name.starts_with("source") || !name.ends_with(")")) return {};
    const std::string rest = trimmed(std::string_view(name).substr(6));
    if (!rest.starts_with("(")) return {};
    // The page's name as written, not lower-cased.
    const std::string written = trimmed(columnName);
    return trimmed(std::string_view(written).substr(written.size() - rest.size() + 1,
                                                    rest.size() - 2));
}

std::vector<TranslationEntry> readCsv(const std::string& path, std::string* codePage) {
    return readCsvText(readFileBytes(path).view(), path, codePage);
}

std::vector<TranslationEntry> readCsvText(std::string_view text, const std::string& path,
                                          std::string* codePage) {
    std::vector<TranslationEntry> entries;
    readCsvTranslations(
        text, path,
        [codePage](const std::string& named) {
            if (codePage != nullptr) *codePage = named;
        },
        [&entries](const CsvTranslation& read) {
            entries.push_back({std::string(read.key),
                               utf::utf8ToUtf16(read.translation).value_or(std::u16string()),
                               false, read.line});
        });
    return entries;
}

void readCsvTranslations(std::string_view text, const std::string& path,
                         const std::function<void(const std::string&)>& onCodePage,
                         const std::function<void(const CsvTranslation&)>& onEntry) {
    // Only the two columns read are kept, so that a record of many fields costs no more than
    // its bytes; their room is kept from record to record.
    const CsvLayout layout = csvLayoutOf(text, path);
    const Columns& columns = layout.columns;
    onCodePage(columns.codePage);
    bool header = true;
    std::string key;
    std::string translation;
    bool anyField = false;
    scanCsv(
        text, path, layout.separator,
        [&](std::size_t column, const std::string& field) {
            if (header) return;  // the column names, read by csvLayoutOf
            anyField = anyField || !field.empty();
            if (std::ptrdiff_t(column) == columns.index) key = trimmed(field);
            if (std::ptrdiff_t(column) == columns.translation) translation = field;
        },
        [&](long line, bool emptyLine) {
            if (header) {
                header = emptyLine;  // the first record names the columns
                return true;
            }
            if (anyField && !emptyLine) onEntry({key, translation, line});
            key.clear();
            translation.clear();
            anyField = false;
            return true;
        });
}

}  // namespace zarn
