#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CodePage.h"
#include "Translation.h"

namespace zarn {

class EditSession;

// A translation file as the translator's work file: the window loads its translations into the
// table and writes the table back into one, as restext import and export do with a container.

// What a translation file gives the table: the new texts (row, bytes in `codePage`) and the
// code page they were read in, the one the file names or else `current`. Throws
// TranslationError listing every entry refused (with file, line and character), in which case
// no text may change.
struct LoadedWorkFile {
    std::vector<std::pair<int, std::string>> texts;
    CodePage codePage;
};
LoadedWorkFile readWorkFile(const std::string& path, std::size_t rowCount, const CodePage& current);

// The texts of an edit session as a translation file (PO, or CSV): per row its index, offset,
// position and size, the text as the last Open listed it as the source, and as the translation the
// text when it differs from that (the zero byte a Save appended is no part of it), else the
// translation a loaded file gave as it stands, else nothing.
std::string workFileText(const EditSession& session, TranslationFormat format,
                         const std::string& containerName, const std::string& creationDate);
// The same text handed to `write` part by part, in order, so that a million rows never stand in
// memory as one file.
void writeWorkFile(const EditSession& session, TranslationFormat format,
                   const std::string& containerName, const std::string& creationDate,
                   const std::function<void(std::string_view)>& write);

// What both windows say about the work file (paths as the user chose them, UTF-8).
std::string workFileLoadedMessage(const std::string& path, std::size_t changed,
                                  std::size_t translated);
// A refused load: every entry refused, as the reader listed them, then that nothing changed.
std::string refusedLoadMessage(const TranslationError& refused);
std::string notAWorkFileMessage(const std::string& path);
std::string workFileWrittenMessage(const std::string& path);

}  // namespace zarn
