#include "RestextCommands.h"

#include <QDateTime>
#include <ostream>

#include "Commands.h"
#include "ContainerLayout.h"
#include "CsvFile.h"
#include "PoFile.h"
#include "ReplacingOutput.h"
#include "ResError.h"
#include "ResFormat.h"

namespace zarn {

namespace {

void requireTextContainer(const std::string& containerPath) {
    if (kindOfFileName(containerPath) != ContainerKind::Text) {
        throw CommandError(
            "not a text container (its file name does not contain \"text\"); restext exports "
            "and imports the texts of text containers only");
    }
}

// One line per item, and nothing a terminal would act on: a text from a container may hold
// escape sequences. Backslash, tab, line feed and carriage return get C escapes, the other
// control characters (C0, DEL, C1) \xHH or \u00HH.
std::string escapedForListing(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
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
                    out += QStringLiteral("\\x") +
                           QString::number(code, 16).toUpper().rightJustified(2, u'0');
                } else if (code >= 0x80 && code <= 0x9F) {
                    out += QStringLiteral("\\u") +
                           QString::number(code, 16).toUpper().rightJustified(4, u'0');
                } else {
                    out += c;
                }
        }
    }
    return out.toStdString();
}

std::string cell(const ItemRow& row, ItemRow::Cell which, std::int32_t value) {
    return row.has(which) ? std::to_string(value) : std::string();
}

// A character as the error message names it: itself, its code point and its place
// (counted in characters from 1, a surrogate pair being one).
std::string describeCharacter(const QString& text, qsizetype index) {
    char32_t codePoint = text[index].unicode();
    QString shown(text[index]);
    if (text[index].isHighSurrogate() && index + 1 < text.size() &&
        text[index + 1].isLowSurrogate()) {
        codePoint = QChar::surrogateToUcs4(text[index], text[index + 1]);
        shown = text.mid(index, 2);
    }
    const qsizetype place = QStringView(text).left(index).toUcs4().size() + 1;
    const QString hex = QString::number(codePoint, 16).toUpper().rightJustified(4, u'0');
    return "\"" + shown.toStdString() + "\" (U+" + hex.toStdString() + "), character " +
           std::to_string(place) + " of the translation,";
}

// Digits only, as export writes the index; false for anything else.
bool parseIndex(const QString& key, std::size_t& index) {
    if (key.isEmpty() || key.size() > 10) return false;
    std::size_t value = 0;
    for (const QChar c : key) {
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + static_cast<std::size_t>(c.unicode() - u'0');
    }
    index = value;
    return true;
}

std::vector<TranslationEntry> readTranslations(const std::string& path) {
    TranslationFormat format{};
    if (!translationFormatOf(path, format)) {
        throw CommandError("\"" + path + "\" is neither a .po, .pot nor a .csv file");
    }
    return format == TranslationFormat::Csv ? readCsv(path) : readPo(path);
}

// gettext's form of a date: "2026-12-15 05:58+0000".
std::string poDate(const QDateTime& time) {
    const int offsetMinutes = time.offsetFromUtc() / 60;
    const int absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    const QString zone = QString(offsetMinutes < 0 ? u'-' : u'+') +
                         QString::number(absolute / 60).rightJustified(2, u'0') +
                         QString::number(absolute % 60).rightJustified(2, u'0');
    return (time.toString(u"yyyy-MM-dd HH:mm") + zone).toStdString();
}

}  // namespace

void listContainer(const std::string& containerPath, const CodePage& codePage, std::ostream& out,
                   FileSystem& fs) {
    const auto source = fs.openRead(containerPath);
    ItemTable table;
    std::string trace;
    auto printRows = [&] {
        out << "Index\tOffset\tPosition\tSize\tText\n";
        for (const ItemRow& row : table.rows) {
            out << cell(row, ItemRow::IndexCell, row.index) << '\t'
                << cell(row, ItemRow::OffsetCell, row.offset) << '\t'
                << cell(row, ItemRow::PositionCell, row.position) << '\t'
                << cell(row, ItemRow::SizeCell, row.size) << '\t'
                << escapedForListing(codePage.decode(row.text)) << '\n';
        }
    };
    table.rows.clear();
    try {
        readContainer(*source, kindOfFileName(containerPath), table, trace);
    } catch (const ResError&) {
        printRows();
        throw;
    }
    printRows();
}

void exportTranslations(const std::string& containerPath, const std::string& outputPath,
                        TranslationFormat format, const CodePage& codePage, FileSystem& fs) {
    requireTextContainer(containerPath);
    const auto source = fs.openRead(containerPath);
    ItemTable table;
    table.rows.clear();
    std::string trace;
    readContainer(*source, ContainerKind::Text, table, trace);

    std::vector<SourceEntry> entries;
    entries.reserve(table.rows.size());
    for (const ItemRow& row : table.rows) {
        entries.push_back(
            {row.index, row.offset, row.position, row.size, codePage.decode(row.text)});
    }
    std::string content;
    if (format == TranslationFormat::Csv) {
        content = writeCsv(entries);
    } else {
        PoHeader header;
        header.containerName = std::string(fileNameOf(containerPath));
        header.codePage = codePage.name().toStdString();
        header.creationDate = poDate(QDateTime::currentDateTime());
        header.templateFile = format == TranslationFormat::Pot;
        content = writePo(entries, header);
    }
    ReplacingOutput output(outputPath, {source.get()}, fs);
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
    const std::vector<TranslationEntry> entries = readTranslations(translationPath);
    TranslationFormat format{};
    const bool fromPo =
        translationFormatOf(translationPath, format) && format != TranslationFormat::Csv;

    std::vector<std::string> problems;
    std::vector<long> translatedOnLine(table.rows.size(), 0);
    std::vector<std::pair<std::size_t, std::string>> replacements;
    for (const TranslationEntry& entry : entries) {
        const std::string where =
            translationPath + ":" + std::to_string(entry.line) + ": entry " +
            (entry.key.isEmpty() ? "without an index" : "\"" + entry.key.toStdString() + "\"") +
            ": ";
        std::size_t index = 0;
        if (!parseIndex(entry.key, index)) {
            problems.push_back(where + "the index must be a number");
            continue;
        }
        if (index >= table.rows.size()) {
            problems.push_back(
                where + "the container has no item " + std::to_string(index) +
                (table.rows.empty()
                     ? " (it has no items)"
                     : " (its items are 0 to " + std::to_string(table.rows.size() - 1) + ")"));
            continue;
        }
        if (translatedOnLine[index] != 0) {
            problems.push_back(where + "item " + std::to_string(index) +
                               " is already given on line " +
                               std::to_string(translatedOnLine[index]));
            continue;
        }
        translatedOnLine[index] = entry.line;
        if (entry.fuzzy || entry.translation.isEmpty()) continue;

        QString translation = entry.translation;
        if (fromPo && translation.contains(kPoReservedCharStandIn) &&
            !codePage.canEncode(QString(kPoReservedCharStandIn))) {
            translation.replace(kPoReservedCharStandIn, kPoReservedChar);  // see writePo
        }
        std::string bytes;
        qsizetype badIndex = 0;
        if (!codePage.encode(translation, bytes, &badIndex)) {
            problems.push_back(where + describeCharacter(translation, badIndex) +
                               " cannot be written in " + codePage.name().toStdString());
            continue;
        }
        replacements.emplace_back(index, std::move(bytes));
    }
    if (!problems.empty()) {
        std::string message;
        for (const std::string& problem : problems) message += problem + "\n";
        message += "nothing written";
        throw TranslationError(message);
    }

    // Refused before anything is written: no reader could open what a wrapped offset points to.
    std::vector<std::uint64_t> lengths;
    lengths.reserve(table.rows.size());
    for (const ItemRow& row : table.rows) lengths.push_back(row.text.size());
    for (const auto& [index, bytes] : replacements) lengths[index] = bytes.size();
    if (!table.rows.empty()) {
        if (const auto overflow = layoutOverflow(table.rows.front().position, lengths)) {
            throw CommandError(layoutOverflowMessage(outputPath, *overflow));
        }
    }
    for (auto& [index, bytes] : replacements) table.rows[index].text = std::move(bytes);
    ReplacingOutput output(outputPath, {source.get(), translationFile.get()}, fs);
    writeContainer(*source, table, output.file());
    output.commit();
    return static_cast<int>(replacements.size());
}

void extractItems(const std::string& containerPath, const std::string& folder,
                  const std::string& paletteFile, FileSystem& fs) {
    ProgramFolders folders;
    folders.exportFolder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    folders.program = folders.exportFolder;
    folders.paletteFile = paletteFile;
    ItemTable table;
    std::string trace;
    SourceHandle source;
    openContainer(containerPath, folders, table, trace, source, fs);
}

}  // namespace zarn
