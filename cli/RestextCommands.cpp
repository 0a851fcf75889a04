#include "RestextCommands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <ostream>

#include "Commands.h"
#include "ContainerLayout.h"
#include "ContainerRows.h"
#include "CsvFile.h"
#include "PoFile.h"
#include "ReplacingOutput.h"
#include "ResError.h"
#include "ResFormat.h"
#include "TranslatedTexts.h"

namespace zarn {

namespace {

void requireTextContainer(const std::string& containerPath) {
    if (kindOfFileName(containerPath) != ContainerKind::Text) {
        throw CommandError(
            "not a text container (its file name does not contain \"text\"); restext exports "
            "and imports the texts of text containers only");
    }
}

std::string cell(const ItemRow& row, ItemRow::Cell which, std::int32_t value) {
    return row.has(which) ? std::to_string(value) : std::string();
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
std::int64_t daysSinceEpoch(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// gettext's form of the local time now: "2026-12-15 05:58+0000". The zone's offset is the
// local clock less the universal one, which every system's C library can tell.
std::string poDateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    const std::int64_t localSeconds =
        daysSinceEpoch(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                       static_cast<unsigned>(local.tm_mday)) *
            86400 +
        local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    const auto offsetMinutes = static_cast<int>((localSeconds - std::int64_t{now}) / 60);
    const int absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char date[64];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d%c%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  offsetMinutes < 0 ? '-' : '+', absolute / 60, absolute % 60);
    return date;
}

// The library's "Stream read error", and what restext can tell about where and why.
std::string readFailure(const ContainerRows& rows, std::size_t unreadable) {
    const std::string fileSize = grouped(rows.fileSize()) + " bytes";
    std::string why;
    if (!rows.complete()) {
        why = rows.fileSize() < kHeaderFieldsSize
                  ? "the file (" + fileSize + ") ends inside the 10-byte header"
                  : "the offset table that the data start " + grouped(rows.dataStart()) +
                        " implies runs past the end of the file (" + fileSize + ")";
    } else {
        const ItemRow row = rows.row(unreadable);
        const std::string item = "item " + std::to_string(row.index);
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

// Written in pieces of about this size: a large container needs no second copy of itself.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;
// Texts are listed in pieces of this many bytes.
constexpr std::size_t kListPiece = std::size_t{1} << 16;

}  // namespace

std::string escapedForListing(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    auto appendHex = [&out](const char* prefix, int digits, char16_t code) {
        char escape[16];
        std::snprintf(escape, sizeof escape, "%s%0*X", prefix, digits, unsigned{code});
        for (const char* c = escape; *c != '\0'; ++c) out += static_cast<char16_t>(*c);
    };
    for (const char16_t code : text) {
        switch (code) {
            case u'\\':
                out += u"\\\\";
                break;
            case u'\t':
                out += u"\\t";
                break;
            case u'\n':
                out += u"\\n";
                break;
            case u'\r':
                out += u"\\r";
                break;
            default:
                if (code < 0x20 || code == 0x7F) {
                    appendHex("\\x", 2, code);
                } else if (code >= CodePage::kUndefinedByteBase &&
                           code <= CodePage::kUndefinedByteBase + 0xFF) {
                    // A byte the page has no character for: the byte itself.
                    appendHex("\\x", 2, char16_t(code - CodePage::kUndefinedByteBase));
                } else if (code >= 0x80 && code <= 0x9F) {
                    appendHex("\\u", 4, code);
                } else {
                    out += code;
                }
        }
    }
    return utf8Of(out);
}

void listContainer(const std::string& containerPath, const CodePage& codePage, std::ostream& out,
                   FileSystem& fs) {
    const auto source = fs.openRead(containerPath);
    const ContainerKind kind = kindOfFileName(containerPath);
    ContainerRows rows(*source, kind);
    out << "Index\tOffset\tPosition\tSize\tText\n";
    // As the Open leaves the table when it fails: every row listed, the texts filled up to the
    // first item it cannot read.
    const std::size_t unreadable = rows.firstUnreadableFrom(0);
    std::string carried;  // a byte that may begin a two-byte character of the next piece
    for (std::size_t r = 0; r < rows.count(); ++r) {
        const ItemRow row = rows.row(r);
        out << cell(row, ItemRow::IndexCell, row.index) << '\t'
            << cell(row, ItemRow::OffsetCell, row.offset) << '\t'
            << cell(row, ItemRow::PositionCell, row.position) << '\t'
            << cell(row, ItemRow::SizeCell, row.size) << '\t';
        if (kind == ContainerKind::Text && r < unreadable && rows.complete()) {
            // In pieces, so that a text of a gigabyte needs no more than a few of them.
            carried.clear();
            rows.readText(row, kListPiece, [&](std::string_view bytes, bool last) {
                std::string piece = carried + std::string(bytes);
                std::u16string text = codePage.decode(piece);
                carried.clear();
                // A lone byte at the end may be the first of two; it goes with the next piece.
                const auto lastByte = piece.empty() ? 0 : static_cast<unsigned char>(piece.back());
                if (!last && !text.empty() &&
                    text.back() == char16_t(CodePage::kUndefinedByteBase + lastByte)) {
                    text.pop_back();
                    carried = piece.substr(piece.size() - 1);
                }
                out << escapedForListing(text);
            });
        }
        out << '\n';
    }
    if (!rows.complete() || unreadable < rows.count()) {
        throw ResError(readFailure(rows, unreadable));
    }
}

void exportTranslations(const std::string& containerPath, const std::string& outputPath,
                        TranslationFormat format, const CodePage& codePage, FileSystem& fs) {
    requireTextContainer(containerPath);
    const auto source = fs.openRead(containerPath);
    ContainerRows rows(*source, ContainerKind::Text);
    const std::size_t unreadable = rows.firstUnreadableFrom(0);
    if (!rows.complete() || unreadable < rows.count()) {
        throw ResError(readFailure(rows, unreadable));
    }

    // Entry by entry: only one text is in memory at a time, and each is let go as soon as the
    // next form of it is made.
    ReplacingOutput output(outputPath, {source.get()}, fs);
    std::string content;
    if (format == TranslationFormat::Csv) {
        content = csvHeaderText(codePage.name());
    } else {
        PoHeader header;
        header.containerName = std::string(fileNameOf(containerPath));
        header.codePage = codePage.name();
        header.creationDate = poDateNow();
        header.templateFile = format == TranslationFormat::Pot;
        content = poHeaderText(header);
    }
    for (std::size_t r = 0; r < rows.count(); ++r) {
        const ItemRow row = rows.row(r);
        SourceEntry entry{row.index, row.offset, row.position, row.size, {}, {}};
        {
            const std::string bytes = rows.text(row);
            entry.text = codePage.decode(bytes);
        }
        if (format == TranslationFormat::Csv) {
            appendCsvRecord(content, std::move(entry));
        } else {
            appendPoEntry(content, std::move(entry));
        }
        if (content.size() >= kWriteChunk) {
            output.file().write(content.data(), content.size());
            content.clear();
        }
    }
    output.file().write(content.data(), content.size());
    output.commit();
}

int importTranslations(const std::string& containerPath, const std::string& translationPath,
                       const std::string& outputPath, const CodePage& codePage, FileSystem& fs) {
    requireTextContainer(containerPath);
    const auto source = fs.openRead(containerPath);
    ItemTable table;
    table.rows.clear();
    std::string trace;
    readContainer(*source, ContainerKind::Text, table, trace);

    // Held open while it is read, so that it can be told apart from the output.
    const auto translationFile = fs.openRead(translationPath);
    std::vector<TranslatedText> replacements = translatedTexts(
        readTranslationFile(translationPath), translationPath, table.rows.size(), codePage);

    // Refused before anything is written: no reader could open what a wrapped offset points to.
    std::vector<std::uint64_t> lengths;
    lengths.reserve(table.rows.size());
    for (const ItemRow& row : table.rows) lengths.push_back(row.text.size());
    for (const TranslatedText& text : replacements) lengths[text.index] = text.bytes.size();
    if (!table.rows.empty()) {
        if (const auto overflow = layoutOverflow(table.rows.front().position, lengths)) {
            throw CommandError(layoutOverflowMessage(outputPath, *overflow));
        }
    }
    for (TranslatedText& text : replacements) table.rows[text.index].text = std::move(text.bytes);
    ReplacingOutput output(outputPath, {source.get(), translationFile.get()}, fs);
    writeContainer(*source, table, output.file());
    output.commit();
    return static_cast<int>(replacements.size());
}

namespace {

// The file layer as extract uses it: a failed write names the export file and the reason (the
// window's own message, "Stream write error", names neither), and the palette is the one
// checked before the first file, served from memory.
class ExtractFileSystem final : public FileSystem {
public:
    ExtractFileSystem(FileSystem& real, std::string paletteFile, std::vector<std::uint8_t> palette)
        : real_(real), paletteFile_(std::move(paletteFile)), palette_(std::move(palette)) {}
    std::unique_ptr<InputFile> openRead(const std::string& path) override {
        if (path == paletteFile_) return std::make_unique<PaletteInput>(*this);
        return real_.openRead(path);
    }
    std::unique_ptr<OutputFile> create(const std::string& path,
                                       const InputFile* heldSource) override {
        auto file = real_.create(path, heldSource);
        std::string name = file->path();
        return std::make_unique<WriteNamingFile>(std::move(file), std::move(name));
    }
    // Extract writes its exports with create() only.
    std::unique_ptr<ReplacingFile> createReplacing(const std::string& path,
                                                   const InputFile* heldSource) override {
        return real_.createReplacing(path, heldSource);
    }
    bool isFile(const std::string& path) override { return real_.isFile(path); }

private:
    class PaletteInput final : public InputFile {
    public:
        explicit PaletteInput(const ExtractFileSystem& fs) : fs_(fs) {}
        const std::string& path() const override { return fs_.paletteFile_; }
        FileIdentity identity() const override { return {}; }
        std::int64_t size() override { return static_cast<std::int64_t>(fs_.palette_.size()); }
        std::size_t readAt(std::int64_t offset, void* buffer, std::size_t count) override {
            const auto& bytes = fs_.palette_;
            if (offset < 0 || static_cast<std::size_t>(offset) >= bytes.size()) return 0;
            const std::size_t n = std::min(count, bytes.size() - static_cast<std::size_t>(offset));
            std::copy_n(bytes.begin() + offset, n, static_cast<std::uint8_t*>(buffer));
            return n;
        }

    private:
        const ExtractFileSystem& fs_;
    };

    FileSystem& real_;
    std::string paletteFile_;
    std::vector<std::uint8_t> palette_;
};

std::string hexByte(std::uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[value >> 4] + kDigits[value & 0x0F];
}

}  // namespace

std::vector<std::uint8_t> readPalette(const std::string& path, CommandInputs& inputs,
                                      FileSystem& fs) {
    constexpr std::int64_t kPaletteSize = 769;  // the marker, then 256 RGB triples
    constexpr std::uint8_t kPaletteMarker = 0x0C;
    const std::string what = " (a palette file is 769 bytes: the byte 0x0C, then 256 RGB triples)";
    const auto file = fs.openRead(path);
    const std::int64_t size = file->size();
    if (size != kPaletteSize)
        throw CommandError(path + ": not a palette: it is " + grouped(size) +
                           (size == 1 ? " byte long" : " bytes long") + what);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (file->readAt(0, bytes.data(), bytes.size()) != bytes.size() || file->size() != size)
        throw CommandError(path + ": the palette file changed while it was read");
    if (bytes.front() != kPaletteMarker)
        throw CommandError(path + ": not a palette: it starts with the byte " +
                           hexByte(bytes.front()) + what);
    inputs.add(*file);
    return bytes;
}

std::string folderPrefix(const std::string& folder) {
    return folder.empty() || isPathSeparator(folder.back()) ? folder : folder + kPathSeparator;
}

void extractItems(const std::string& containerPath, const std::string& folder,
                  const std::string& paletteFile, FileSystem& realFs) {
    const ContainerKind kind = kindOfFileName(containerPath);
    CommandInputs inputs;
    std::vector<std::uint8_t> palette;
    if (kind == ContainerKind::Image) palette = readPalette(paletteFile, inputs, realFs);
    ProgramFolders folders;
    folders.exportFolder = folderPrefix(folder);
    folders.program = folders.exportFolder;
    folders.paletteFile = paletteFile;
    {
        // Every numbered file the export will write, checked before the first is: none may be
        // the container or the palette, under any name.
        const auto source = realFs.openRead(containerPath);
        inputs.add(*source);
        ContainerRows rows(*source, kind);
        for (std::size_t r = 0; r < rows.count(); ++r) {
            const ItemRow row = rows.row(r);
            if (isExported(kind, row.size))
                inputs.refuseAsOutput(folders.exportFolder + exportFileName(row.index, kind));
        }
    }
    ExtractFileSystem fs(realFs, paletteFile, std::move(palette));
    ItemTable table;
    std::string trace;
    SourceHandle source;
    openContainer(containerPath, folders, table, trace, source, fs);
}

}  // namespace zarn
