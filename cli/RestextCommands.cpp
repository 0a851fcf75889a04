// What several of restext's commands share.
#include "RestextCommands.h"

#include "CommandLine.h"
#include "Commands.h"
#include "ContainerLayout.h"
#include "ContainerRows.h"
#include "ResError.h"
#include "ResFormat.h"

namespace zarn {

namespace {

// The high four bits pick the first digit and the low four the second, so 0x0C gives "0x0C" with
// its leading zero kept.
std::string hexByte(std::uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[value >> 4] + kDigits[value & 0x0F];
}

}  // namespace

// Judges by the file name alone, so it can refuse a container before anything is opened.
void requireTextContainer(const std::string& containerPath) {
    if (kindOfFileName(containerPath) != ContainerKind::Text) {
        throw CommandError(
            "not a text container (its file name does not contain \"text\"); restext exports "
            "and imports the texts of text containers only");
    }
}

TranslationFormat translationOperandFormat(const std::string& translationPath) {
    TranslationFormat format{};
    if (!translationFormatOf(translationPath, format)) {
        throw UsageError("TRANSLATION must end in .po, .pot or .csv: " + translationPath);
    }
    return format;
}

// The name check comes first, then the container is read, because its row count is needed to match
// the translation's texts to items. The result owns both open files along with the table, page and
// texts.
TranslatedContainer readTranslatedContainer(const std::string& containerPath,
                                            const std::string& translationPath,
                                            const std::optional<std::string>& askedPage,
                                            const CodePage& defaultPage, FileSystem& fs) {
    requireTextContainer(containerPath);
    auto source = fs.openRead(containerPath);
    ItemTable table;
    // Drops any rows a new table starts with, since the row count is used below as the number of
    // items.
    table.rows.clear();
    std::string trace;
    readContainer(*source, ContainerKind::Text, table, trace);

    // This handle is only opened and handed back; the parsing on the next line goes by path.
    auto translationFile = fs.openRead(translationPath);
    const TranslationFile translation = readTranslationFile(translationPath);
    // The page must be settled before the texts are built, as translatedTexts works with it.
    CodePage codePage =
        codePageForTranslation(askedPage, translation.codePage, translationPath, defaultPage);
    std::vector<TranslatedText> texts =
        translatedTexts(translation, translationPath, table.rows.size(), codePage);
    return {std::move(source), std::move(translationFile), std::move(table), std::move(codePage),
            std::move(texts)};
}

// The library's "Stream read error", and what restext can tell about where and why.
std::string unreadableContainerMessage(const ContainerRows& rows, std::size_t unreadable) {
    const std::string fileSize = grouped(rows.fileSize()) + " bytes";
    std::string why;
    // Incomplete rows mean the header or offset table could not be read in full, so no single item
    // is to blame and unreadable is not used. A 7-byte file stops inside the header; a longer one
    // has a data start to quote.
    if (!rows.complete()) {
        why = rows.fileSize() < kHeaderFieldsSize
                  ? "the file (" + fileSize + ") ends inside the 10-byte header"
                  : "the offset table that the data start " + grouped(rows.dataStart()) +
                        " implies runs past the end of the file (" + fileSize + ")";
    } else {
        const ItemRow row = rows.row(unreadable);
        const std::string item = "item " + std::to_string(row.index);
        // The order matters: a negative position is reported before the size is looked at. For
        // example, 2,147,483,648 wraps to -2,147,483,648.
        if (row.position < 0) {
            why = item + " starts at byte " + grouped(row.position) +
                  ", before the start of the file (a position beyond 2,147,483,647 wraps "
                  "around: the container's signed 32-bit offsets cannot address it)";
        } else if (row.size < 0) {
            why = item + " has the size " + grouped(row.size) +
                  ": its end entry lies before its start";
        } else {
            why = item + " (" + grouped(row.size) + " bytes from byte " + grouped(row.position) +
                  ") runs past the end of the file (" + fileSize + ")";
        }
    }
    return std::string(kStreamReadError) + ": " + why;
}

std::vector<std::uint8_t> readPalette(const std::string& path, CommandInputs& inputs,
                                      FileSystem& fs) {
    constexpr std::int64_t kPaletteSize = 769;  // the marker, then 256 RGB triples
    constexpr std::uint8_t kPaletteMarker = 0x0C;
    const std::string what = " (a palette file is 769 bytes: the byte 0x0C, then 256 RGB triples)";
    const auto file = fs.openRead(path);
    const std::int64_t size = file->size();
    // Checked before the buffer is made, so a wrong file of whatever size is never loaded.
    if (size != kPaletteSize)
        throw CommandError(path + ": not a palette: it is " + grouped(size) +
                           (size == 1 ? " byte long" : " bytes long") + what);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A short read or a new size means the bytes may mix two states of the file.
    if (file->readAt(0, bytes.data(), bytes.size()) != bytes.size() || file->size() != size)
        throw CommandError(path + ": the palette file changed while it was read");
    if (bytes.front() != kPaletteMarker)
        throw CommandError(path + ": not a palette: it starts with the byte " +
                           hexByte(bytes.front()) + what);
    // Recorded so that refuseAsOutput can keep an output from replacing the palette.
    inputs.add(*file);
    return bytes;
}

std::string folderPrefix(const std::string& folder) {
    // An empty folder stays empty, so a name appended to it remains relative; adding a separator
    // would point it at the root. A folder already ending in one does not get a second.
    return folder.empty() || isPathSeparator(folder.back()) ? folder : folder + kPathSeparator;
}

}  // namespace zarn
