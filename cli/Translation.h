#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zarn {

// One item as restext offers it for translation.
struct SourceEntry {
    std::int32_t index = 0;
    std::int32_t offset = 0;
    std::int32_t position = 0;
    std::int32_t size = 0;
    QString text;  // decoded from the container's code page
};

// One entry read back from a translation file.
struct TranslationEntry {
    QString key;  // the item index as written (PO msgctxt, CSV "index" column)
    QString translation;
    bool fuzzy = false;
    long line = 0;  // where the entry starts in its file, from 1
};

// A translation file that cannot be read. what() holds one line per problem, each starting
// with "FILE:LINE: ".
class TranslationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TranslationFormat { Po, Pot, Csv };

// By the file name's extension (".po", ".pot", ".csv", any case); false for any other.
bool translationFormatOf(const std::string& path, TranslationFormat& format);

// The whole file, or TranslationError("Cannot open file ...") when it cannot be read.
std::string readWholeFile(const std::string& path);

}  // namespace zarn
