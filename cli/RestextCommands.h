#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "FileSystem.h"
#include "ItemTable.h"
#include "ReplacingOutput.h"
#include "TranslatedTexts.h"
#include "Translation.h"

namespace zarn {

// A command refused for a reason of restext's own (not a file or format error).
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The work of restext's commands, callable in process. Each is defined in its command's file
// in commands/, what several commands share in RestextCommands.cpp. Each works on one
// container and throws (ResError, TranslationError, CommandError) where it fails. The
// container is only ever read.

// A text as listContainer shows it: one line, and nothing a terminal would act on (a text
// from a container may hold escape sequences). Backslash, tab, line feed and carriage return
// get C escapes, the other control characters (C0, DEL, C1) \xHH or \u00HH, and a byte the
// code page has no character for \xHH.
std::string escapedForListing(std::u16string_view text);

// The rows as the window lists them: Index, Offset, Position, Size and the text, separated by
// tabs, one line per item. In the text a backslash, tab, line feed and carriage return are
// written \\, \t, \n and \r, so that every item stays on its line, and the other control
// characters \xHH or \u00HH. Rows listed before a failure are written before the error is
// thrown.
void listContainer(const std::string& containerPath, const CodePage& codePage, std::ostream& out,
                   FileSystem& fs = systemFileSystem());

// Writes one translation entry per item of a text container to outputPath (PO, POT or CSV).
void exportTranslations(const std::string& containerPath, const std::string& outputPath,
                        TranslationFormat format, const CodePage& codePage,
                        FileSystem& fs = systemFileSystem());

// Writes a container to outputPath with the text of every entry of the translation file that
// has a translation (neither empty nor fuzzy) replaced, laid out as the window's Save does
// (translatedTexts). Nothing is written when any entry names no item of the container or holds
// a character the code page cannot hold; the error then lists every such entry with its line.
// The code page is askedPage (--codepage) or the one the file names, else defaultPage; the two
// named differently is an error (codePageForTranslation). Returns the number of texts replaced.
int importTranslations(const std::string& containerPath, const std::string& translationPath,
                       const std::string& outputPath, const std::optional<std::string>& askedPage,
                       const CodePage& defaultPage, FileSystem& fs = systemFileSystem());

// The entries of a translation file whose translation lost or added a placeholder
// (checkPlaceholders) against the item's text in the container, one line each:
// "PATH:LINE: item N: lost %d; added {1}". Only entries that import would take count. The code
// page is chosen as importTranslations chooses it; the file's refusals are import's too.
std::vector<std::string> placeholderProblems(const std::string& containerPath,
                                             const std::string& translationPath,
                                             const std::optional<std::string>& askedPage,
                                             const CodePage& defaultPage,
                                             FileSystem& fs = systemFileSystem());

class ContainerRows;

// Export and import work on texts: an image container is refused (CommandError).
void requireTextContainer(const std::string& containerPath);

// The TRANSLATION operand of import and check names a PO, POT or CSV file (UsageError
// otherwise); returns which.
TranslationFormat translationOperandFormat(const std::string& translationPath);

// A text container's rows and the new texts a translation gives them, read as import and check
// read them: both files held open while they are read (so that an output can be told apart
// from them), the code page chosen by codePageForTranslation, the file's refusals thrown.
struct TranslatedContainer {
    std::unique_ptr<InputFile> source;
    std::unique_ptr<InputFile> translationFile;
    ItemTable table;
    CodePage codePage;
    std::vector<TranslatedText> texts;
};
TranslatedContainer readTranslatedContainer(const std::string& containerPath,
                                            const std::string& translationPath,
                                            const std::optional<std::string>& askedPage,
                                            const CodePage& defaultPage, FileSystem& fs);

// The library's "Stream read error" for a container whose rows cannot all be read (the
// offset table, or the item at unreadable), and what restext can tell about where and why.
std::string unreadableContainerMessage(const ContainerRows& rows, std::size_t unreadable);

// The folder as extract and pack put file names after it: ending in a path separator ('/',
// or '\\' on Windows), unless empty.
std::string folderPrefix(const std::string& folder);

// The palette that extract appends to every image and pack takes off again: 769 bytes, the
// marker 0x0C and 256 RGB triples. Anything else is refused (CommandError naming the file and
// the reason), by its size before it is read. The file is recorded among the command's inputs.
std::vector<std::uint8_t> readPalette(const std::string& path, CommandInputs& inputs,
                                      FileSystem& fs = systemFileSystem());

// The window's item export into folder (which must exist): numbered ".txt" files for a text
// container, ".pcx" files with paletteFile appended for an image container. The palette is
// checked first, and no numbered file may be the container or the palette: either refusal
// comes before any file is written.
void extractItems(const std::string& containerPath, const std::string& folder,
                  const std::string& paletteFile, FileSystem& fs = systemFileSystem());

}  // namespace zarn
