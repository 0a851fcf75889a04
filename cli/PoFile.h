#pragma once

#include <string>
#include <vector>

#include "Translation.h"

namespace zarn {

struct PoHeader {
    std::string containerName;  // the container's file name, for the header's project id
    std::string codePage;       // the page its texts were decoded from
    std::string creationDate;   // "YYYY-MM-DD HH:MM+ZZZZ"
    bool templateFile = false;  // .pot: revision, translator and team keep gettext's placeholders
};

// The PO (or POT) text for entries: a UTF-8 header, then per item its offset, position and
// size as an extracted comment, the index as msgctxt, the text as msgid and an empty msgstr.
std::string writePo(const std::vector<SourceEntry>& entries, const PoHeader& header);

// Reads a PO file with libgettextpo. Skips the header and obsolete entries. Throws
// TranslationError listing every syntax error, an entry without msgctxt, a plural entry, a
// charset other than UTF-8 and text that is not valid UTF-8.
std::vector<TranslationEntry> readPo(const std::string& path);

}  // namespace zarn
