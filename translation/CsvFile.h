#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Translation.h"

namespace zarn {

// The columns restext writes; reading needs only "index" and "translation", in any order.
inline constexpr const char* kCsvColumns[] = {"index", "offset", "position",
                                              "size",  "source", "translation"};

// The code page of the texts travels in the name of the source column: "source (windows-1251)".
// A header cell survives every spreadsheet's Open and Save, where a comment line or an extra
// first record would not (or would be taken for an entry).
std::string csvSourceColumnName(const std::string& codePage);
// The code page named by a column name as csvSourceColumnName writes it (any case, blanks
// around the name and inside the parentheses allowed); "" for any other name.
std::string codePageOfCsvColumn(std::string_view columnName);

// UTF-8 with a byte order mark (spreadsheets take the file for UTF-8 then), records ended by
// CRLF, fields quoted when they hold a comma, a quote or a line break (RFC 4180). The source
// column names codePage when it is given.
std::string writeCsv(const std::vector<SourceEntry>& entries, const std::string& codePage = {});
// The same in parts, for writing record by record: the byte order mark and the column names,
// then each entry's record.
std::string csvHeaderText(const std::string& codePage = {});
void appendCsvRecord(std::string& out, const SourceEntry& entry);

struct CsvRecord {
    std::vector<std::string> fields;  // UTF-8
    long line = 0;  // where the record starts, from 1
};

// RFC 4180 records, fields separated by `separator`: quoted fields may hold separators, line
// breaks and doubled quotes; records end in LF or CRLF; a leading byte order mark is skipped
// (one at the start of a field is kept); empty lines are skipped. Throws
// TranslationError ("NAME:LINE: ...") for a quote that is never closed, text after a closing
// quote, a quote inside an unquoted field and bytes that are not UTF-8.
std::vector<CsvRecord> parseCsv(std::string_view text, const std::string& name,
                                char separator = ',');

// The separators a translation file may use: restext writes commas; spreadsheets in many
// locales write semicolons, and tab-separated files are common too.
inline constexpr char kCsvSeparators[] = {',', ';', '\t'};

// The separator of the file's first record (after a byte order mark): the one of
// kCsvSeparators that splits it into fields naming the columns "index" and "translation".
// Throws TranslationError ("NAME:1: ...") when none does, naming the separator that gives the
// most fields and the column names it gives.
char csvSeparatorOf(std::string_view text, const std::string& name);

// Translation entries from a CSV file whose first record names the columns, its fields
// separated by commas, semicolons or tabs (see csvSeparatorOf). codePage, when given, receives
// the page that a column name of the first record names (codePageOfCsvColumn), "" for none.
std::vector<TranslationEntry> readCsv(const std::string& path, std::string* codePage = nullptr);
// The same for the file's text, read under the name path.
std::vector<TranslationEntry> readCsvText(std::string_view text, const std::string& path,
                                          std::string* codePage = nullptr);

// A record of a CSV translation as readCsvTranslations hands it on; its views are valid during
// the call only.
struct CsvTranslation {
    std::string_view key;          // the "index" column, trimmed
    std::string_view translation;  // the "translation" column, UTF-8
    long line = 0;
};

// What readCsvText reads, handed on as it is read instead of kept in a list: onCodePage
// receives the page the first record names ("" for none) before any entry, onEntry every entry
// that readCsvText returns, in file order. Throws what readCsvText throws, where the file
// shows it: a caller must keep nothing it was handed until the scan has ended.
void readCsvTranslations(std::string_view text, const std::string& path,
                         const std::function<void(const std::string&)>& onCodePage,
                         const std::function<void(const CsvTranslation&)>& onEntry);

}  // namespace zarn
