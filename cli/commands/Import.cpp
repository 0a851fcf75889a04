// restext import: a container written anew with the texts of a translation file.

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "Command.h"
#include "Commands.h"
#include "ContainerLayout.h"
#include "CsvFile.h"
#include "OutputNames.h"
#include "PoFile.h"
#include "ProgramEnvironment.h"
#include "ReplacingOutput.h"
#include "ResFormat.h"
#include "RestextCommands.h"

namespace zarn {

namespace {

std::string replacedReport(const std::string& out, int replaced, const std::string& translation) {
    return out + ": " + std::to_string(replaced) + " texts replaced from " + translation;
}

// With -o, one container and its translation file into the file named; with -t and -d,
// every container with the translation of its name (NAME.po, else NAME.csv) into
// DIR/NAME.res.
std::vector<Job> planImport(const Invocation& call) {
    const CommandLine& line = call.line;
    const std::vector<std::string>& files = line.operands;
    const CodePage& codePage = call.codePage;
    const auto output = line.value("--output");
    const auto folder = line.value("--dir");
    const auto translations = line.value("--translations");
    if (output) {
        if (folder || translations) {
            throw UsageError("import takes either -o OUT.res or -t TRANSLATIONS -d DIR");
        }
        if (files.size() != 2) {
            throw UsageError("import with -o takes one FILE.res and one TRANSLATION file");
        }
        TranslationFormat format{};
        if (!translationFormatOf(files[1], format)) {
            throw UsageError("TRANSLATION must end in .po, .pot or .csv: " + files[1]);
        }
        const std::string file = files[0];
        const std::string translation = files[1];
        const std::string out = *output;
        return {{file, out, [=] {
                     const int replaced = importTranslations(file, translation, out, codePage);
                     const std::string warning = containerKindWarning(out, ContainerKind::Text);
                     if (!warning.empty()) std::cerr << "restext: warning: " << warning << '\n';
                     return replacedReport(out, replaced, translation);
                 }}};
    }
    if (!folder || !translations) {
        throw UsageError("import needs -o OUT.res, or -t TRANSLATIONS and -d DIR");
    }
    if (files.empty()) throw UsageError("import needs at least one FILE.res");
    std::vector<Job> jobs;
    for (const std::string& file : files) {
        const std::string po = inFolder(*translations, stemOf(file) + ".po");
        const std::string csv = inFolder(*translations, stemOf(file) + ".csv");
        const std::string out = inFolder(*folder, std::string(fileNameOf(file)));
        jobs.push_back({file, out, [=] {
                            const std::string translation = pathExists(po)    ? po
                                                            : pathExists(csv) ? csv
                                                                              : std::string();
                            if (translation.empty()) {
                                throw CommandError("no translation: neither " + po + " nor " + csv +
                                                   " exists");
                            }
                            const int replaced =
                                importTranslations(file, translation, out, codePage);
                            return replacedReport(out, replaced, translation);
                        }});
    }
    return jobs;
}

// A character as the error message names it: itself, its code point and its place
// (counted in characters from 1, a surrogate pair being one).
std::string describeCharacter(std::u16string_view text, std::size_t index) {
    auto isHigh = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    auto isLow = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    char32_t codePoint = text[index];
    std::u16string_view shown = text.substr(index, 1);
    if (isHigh(text[index]) && index + 1 < text.size() && isLow(text[index + 1])) {
        codePoint = 0x10000 + ((char32_t{text[index]} - 0xD800) << 10) +
                    (char32_t{text[index + 1]} - 0xDC00);
        shown = text.substr(index, 2);
    }
    std::size_t place = 1;
    for (std::size_t i = 0; i < index; ++i) {
        if (!(isHigh(text[i]) && i + 1 < index && isLow(text[i + 1]))) ++place;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(codePoint));
    // Appended in order: a string put in front of another trips a false -Wrestrict of MinGW's
    // GCC 12.
    std::string description = "\"";
    description += utf8Of(shown);
    description += "\" (U+";
    description += hex;
    description += "), character " + std::to_string(place) + " of the translation,";
    return description;
}

// Digits only, as export writes the index; false for anything else. An index of more digits
// than any container has items stays a number, only larger than the largest one.
bool parseIndex(const std::string& key, std::uint64_t& index) {
    if (key.empty()) return false;
    constexpr std::uint64_t kBeyondAnyItem = std::uint64_t{1} << 40;
    std::uint64_t value = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') return false;
        value = std::min(value * 10 + static_cast<std::uint64_t>(c - '0'), kBeyondAnyItem);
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

}  // namespace

Command importCommand() {
    return {
        .name = "import",
        .usage = {"import FILE.res TRANSLATION.po|.csv -o OUT.res",
                  "import FILE.res... -t TRANSLATIONS -d DIR"},
        .summary =
            "write a container with the translated texts replaced (the source is never\n"
            "written; an empty or fuzzy translation keeps the original text)",
        .options = {"--output", "--dir", "--translations", "--codepage"},
        .plan = planImport,
    };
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
            (entry.key.empty() ? "without an index" : "\"" + entry.key + "\"") + ": ";
        std::uint64_t index = 0;
        if (!parseIndex(entry.key, index)) {
            problems.push_back(where + "the index must be a number");
            continue;
        }
        if (index >= table.rows.size()) {
            problems.push_back(
                where + "the container has no item " + entry.key +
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
        if (entry.fuzzy || entry.translation.empty()) continue;

        std::u16string translation = entry.translation;
        if (fromPo && !codePage.canEncode(std::u16string(1, kPoReservedCharStandIn))) {
            std::replace(translation.begin(), translation.end(), kPoReservedCharStandIn,
                         kPoReservedChar);  // see writePo
        }
        std::string bytes;
        std::size_t badIndex = 0;
        if (!codePage.encode(translation, bytes, &badIndex)) {
            problems.push_back(where + describeCharacter(translation, badIndex) +
                               " cannot be written in " + codePage.name());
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

}  // namespace zarn
