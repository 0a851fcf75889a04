#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "Translation.h"

namespace zarn {

// A translation file as read.
struct TranslationFile {
    std::vector<TranslationEntry> entries;
    // The code page its texts are in, as the file names it (PO header field X-Zarn-Codepage,
    // CSV source column "source (NAME)"); "" when it names none.
    std::string codePage;
    bool po = false;  // PO or POT, else CSV
};

// The format a translation file's name gives (translationFormatOf); TranslationError for a name
// of no translation format.
TranslationFormat translationFormatOfFile(const std::string& path);

// Reads a translation file by its extension: ".po" and ".pot" through readPo, ".csv" through
// readCsv. Throws TranslationError for any other name and for what those readers refuse.
TranslationFile readTranslationFile(const std::string& path);

// The code page a translation file names, "" for none (reads the whole file).
std::string codePageOfTranslationFile(const std::string& path);

// The page to read a translation with: the one given (restext's --codepage), else the one the
// file names, else fallback. Throws TranslationError ("PATH: ...") when the given page and the
// file's are not the same page, or when either names no code page.
CodePage codePageForTranslation(const std::optional<std::string>& given,
                                const std::string& named, const std::string& path,
                                const CodePage& fallback);

// A new text for an item: its bytes in the code page, and the line of the entry that gave it.
struct TranslatedText {
    std::size_t index = 0;
    std::string bytes;
    long line = 0;
};

// The new texts a translation gives a container of itemCount items, in the order of the file.
// Only translated entries count: an entry whose translation is empty, or that is marked fuzzy,
// leaves its item as it is. An entry names its item by index (digits only). Every entry that
// cannot be taken is refused, each on a line "PATH:LINE: entry "KEY": REASON": an index that is
// not a number, that the container lacks, or that an earlier entry already gave; a character
// that codePage cannot hold (named with its code point and place). When any entry is refused,
// TranslationError lists them all and ends with "nothing written": no text may change.
// In a PO file U+F704 stands for the byte 0x04, which gettext keeps for itself.
std::vector<TranslatedText> translatedTexts(const TranslationFile& file, const std::string& path,
                                            std::size_t itemCount, const CodePage& codePage);

// The same rule taken entry by entry, for a reader that hands entries on as it reads them: no
// list of all entries is needed between the file and the new texts.
class TranslatedTextRule {
public:
    // fromPo: the entries come from a PO file (see translatedTexts).
    TranslatedTextRule(const std::string& path, std::size_t itemCount, const CodePage& codePage,
                       bool fromPo);

    // The next entry of the file. True when it gives its item a new text, which is put in text;
    // false when it leaves the item as it is or is refused.
    bool take(std::string_view key, std::u16string_view translation, bool fuzzy, long line,
              TranslatedText& text);
    // The same for a translation in UTF-8 that its reader checked. Text in ASCII goes straight
    // into a page that writes ASCII as it is, without the detour through UTF-16.
    bool takeUtf8(std::string_view key, std::string_view translation, bool fuzzy, long line,
                  TranslatedText& text);
    // Throws TranslationError listing every entry refused, when any was.
    void finish() const;

private:
    // "PATH:LINE: entry "KEY": ", the start of a refusal.
    std::string where(std::string_view key, long line) const;
    // Takes the entry's index for it, into text; false when the entry is refused for it.
    bool claim(std::string_view key, long line, TranslatedText& text);

    const std::string& m_path;
    std::size_t m_itemCount;
    CodePage m_codePage;
    bool m_replaceStandIn;  // see translatedTexts
    bool m_keepsAscii;      // the page writes each ASCII character as its own byte
    std::vector<long> m_translatedOnLine;  // by item, 0 for none yet
    std::vector<std::string> m_problems;
    std::u16string m_replaced;  // a translation with the stand-in replaced
    std::u16string m_utf16;     // a translation taken in UTF-8, as UTF-16
};

}  // namespace zarn
