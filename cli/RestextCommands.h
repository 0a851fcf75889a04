#pragma once

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "FileSystem.h"
#include "ReplacingOutput.h"
#include "Translation.h"

namespace zarn {

// A command refused for a reason of restext's own (not a file or format error).
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Each command works on one container and throws (ResError, TranslationError, CommandError)
// where it fails. The container is only ever read.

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
// has a translation (neither empty nor fuzzy) replaced, laid out as the window's Save does.
// Nothing is written when any entry names no item of the container or holds a character the
// code page cannot hold; the error then lists every such entry with its line. Returns the
// number of texts replaced.
int importTranslations(const std::string& containerPath, const std::string& translationPath,
                       const std::string& outputPath, const CodePage& codePage,
                       FileSystem& fs = systemFileSystem());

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
