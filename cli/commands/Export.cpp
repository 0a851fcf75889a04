// restext export: one translation entry per text, into a PO, POT or CSV file.

#include <cstdio>
#include <ctime>

#include "Command.h"
#include "ContainerRows.h"
#include "CsvFile.h"
#include "PoFile.h"
#include "ReplacingOutput.h"
#include "ResError.h"
#include "ResFormat.h"
#include "RestextCommands.h"

namespace zarn {

namespace {

// Written in pieces of about this size: a large container needs no second copy of itself.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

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

Job exportJob(const std::string& file, const std::string& out, TranslationFormat format,
              const CodePage& codePage) {
    return {file, out, [=] {
                exportTranslations(file, out, format, codePage);
                return out + ": exported from " + file;
            }};
}

// With -o, one container into the file named, its type taken from its extension; with -d,
// every container into DIR/NAME.po (or the --format's extension).
std::vector<Job> planExport(const Invocation& call) {
    const CommandLine& line = call.line;
    const std::vector<std::string>& files = line.operands;
    const auto output = line.value("--output");
    const auto folder = line.value("--dir");
    if (files.empty()) throw UsageError("export needs at least one FILE.res");
    if (output.has_value() == folder.has_value()) {
        throw UsageError("export needs either -o OUT (one FILE.res) or -d DIR");
    }
    if (output) {
        if (files.size() != 1) throw UsageError("-o takes one FILE.res; use -d DIR for more");
        if (line.has("--format")) throw UsageError("--format goes with -d; -o takes it from OUT");
        TranslationFormat format{};
        if (!translationFormatOf(*output, format)) {
            throw UsageError("OUT must end in .po, .pot or .csv: " + *output);
        }
        return {exportJob(files.front(), *output, format, call.codePage)};
    }
    const std::string extension = line.value("--format").value_or("po");
    TranslationFormat format{};
    if (!translationFormatOf("x." + extension, format)) {
        throw UsageError("--format must be po, pot or csv");
    }
    std::vector<Job> jobs;
    for (const std::string& file : files) {
        jobs.push_back(exportJob(file, inFolder(*folder, stemOf(file) + "." + extension), format,
                                 call.codePage));
    }
    return jobs;
}

}  // namespace

Command exportCommand() {
    return {
        .name = "export",
        .usage = {"export FILE.res -o OUT.po|OUT.pot|OUT.csv",
                  "export FILE.res... -d DIR [--format po|pot|csv]"},
        .summary = "write one translation entry per item (index as PO msgctxt / CSV \"index\")",
        .options = {"--output", "--dir", "--format", "--codepage"},
        .plan = planExport,
    };
}

void exportTranslations(const std::string& containerPath, const std::string& outputPath,
                        TranslationFormat format, const CodePage& codePage, FileSystem& fs) {
    requireTextContainer(containerPath);
    const auto source = fs.openRead(containerPath);
    ContainerRows rows(*source, ContainerKind::Text);
    const std::size_t unreadable = rows.firstUnreadableFrom(0);
    if (!rows.complete() || unreadable < rows.count()) {
        throw ResError(unreadableContainerMessage(rows, unreadable));
    }

    // Entry by entry: only one text is in memory at a time, and each is let go as soon as the
    // next form of it is made.
    ReplacingOutput output(outputPath, {source.get()}, fs);
    std::string content;
    if (format == TranslationFormat::Csv) {
        content = csvHeaderText();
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
        SourceEntry entry{row.index, row.offset, row.position, row.size, {}};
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

}  // namespace zarn
