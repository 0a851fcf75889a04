#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "Translation.h"

namespace zarn {

struct PoHeader {
    std::string containerName;  // the container's file name, for the header's project id
    std::string codePage;       // the page its texts were decoded from (kPoCodePageField)
    std::string creationDate;   // "YYYY-MM-DD HH:MM+ZZZZ"
    bool templateFile = false;  // .pot: revision, translator and team keep gettext's placeholders
};

// gettext keeps U+0004 (the byte 0x04 in every ASCII-based page) for itself: it separates
// msgctxt from msgid in compiled catalogs, and its tools refuse it inside a string. The PO
// writer puts the private-use character that stands for undefined bytes in its place.
inline constexpr char16_t kPoReservedChar = u'\u0004';
inline constexpr auto kPoReservedCharStandIn =
    static_cast<char16_t>(CodePage::kUndefinedByteBase + kPoReservedChar);

// The header field that names the code page of the texts, so that the translation carries it:
// "X-Zarn-Codepage: windows-1251". gettext's tools keep fields they do not know.
inline constexpr const char* kPoCodePageField = "X-Zarn-Codepage";

// The PO (or POT) text for entries: a UTF-8 header (with the code page in kPoCodePageField),
// then per item its offset, position and size as an extracted comment, "#, c-format" when its
// text is a printf format (isPrintfFormat, so that msgfmt --check compares the conversions of
// msgid and msgstr), the index as msgctxt, the text as msgid and its translation as msgstr
// (U+0004 written as U+F704 in both).
std::string writePo(const std::vector<SourceEntry>& entries, const PoHeader& header);
// The same in parts, for writing entry by entry: the header, then each entry.
std::string poHeaderText(const PoHeader& header);
void appendPoEntry(std::string& out, const SourceEntry& entry);

// Reads a PO file with parsePo (PoReader.h). Skips the header and obsolete entries; codePage,
// when given, receives the header's kPoCodePageField ("" without one). Throws
// TranslationError listing every error parsePo finds (syntax, a charset other than UTF-8,
// text that is not valid UTF-8, a zero byte in a msgctxt or msgstr, in any of its quoted parts,
// which gettext would cut the text at, a domain directive, a duplicate entry), an entry
// without msgctxt, a plural entry and a byte order mark at the start of the file.
// Characters are kept as written, U+FEFF included.
std::vector<TranslationEntry> readPo(const std::string& path, std::string* codePage = nullptr);

// A translated entry of a PO file as readPoTranslations hands it on; its views are valid
// during the call only.
struct PoTranslation {
    std::string_view key;          // the msgctxt
    std::string_view translation;  // the msgstr, UTF-8
    bool fuzzy = false;
    long line = 0;
};

// What readPo reads, handed on as the file is read instead of kept in a list: onHeader
// receives the header's kPoCodePageField ("" without one) when the header entry comes, onEntry
// every entry that readPo returns, in file order. Throws what readPo throws, once the whole
// file has been read, so that a caller keeps what it was handed until then.
void readPoTranslations(const std::string& path,
                        const std::function<void(std::string_view)>& onHeader,
                        const std::function<void(const PoTranslation&)>& onEntry);

}  // namespace zarn
