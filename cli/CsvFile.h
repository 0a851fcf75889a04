#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "Translation.h"

namespace zarn {

// The columns restext writes; reading needs only "index" and "translation", in any order.
inline constexpr const char* kCsvColumns[] = {"index", "offset", "position",
                                              "size",  "source", "translation"};

// UTF-8 with a byte order mark (spreadsheets take the file for UTF-8 then), records ended by
// CRLF, fields quoted when they hold a comma, a quote or a line break (RFC 4180).
std::string writeCsv(const std::vector<SourceEntry>& entries);

struct CsvRecord {
    std::vector<QString> fields;
    long line = 0;  // where the record starts, from 1
};

// RFC 4180 records: quoted fields may hold commas, line breaks and doubled quotes; records end
// in LF or CRLF; a leading byte order mark is skipped; empty lines are skipped. Throws
// TranslationError ("NAME:LINE: ...") for a quote that is never closed, text after a closing
// quote, a quote inside an unquoted field and bytes that are not UTF-8.
std::vector<CsvRecord> parseCsv(std::string_view text, const std::string& name);

// Translation entries from a CSV file whose first record names the columns.
std::vector<TranslationEntry> readCsv(const std::string& path);

}  // namespace zarn
