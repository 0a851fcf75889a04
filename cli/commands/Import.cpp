// restext import: a container written anew with the texts of a translation file.

#include <iostream>
#include <optional>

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
#include "TranslatedTexts.h"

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
    const std::optional<std::string> askedPage = line.value("--codepage");
    const auto output = line.value("--output");
    const auto folder = line.value("--dir");
    const auto translations = line.value("--translations");
    // The form decides what the operands mean: with -o the second one is the translation file,
    // while with -t and -d every operand is a container. Mixing the forms is refused, as is giving
    // just one of -t and -d.
    if (output) {
        if (folder || translations) {
            throw UsageError("import takes either -o OUT.res or -t TRANSLATIONS -d DIR");
        }
        if (files.size() != 2) {
            throw UsageError("import with -o takes one FILE.res and one TRANSLATION file");
        }
        // Only the refusal matters here; a wrong extension stops the command before any job is
        // made.
        translationOperandFormat(files[1]);
        const std::string file = files[0];
        const std::string translation = files[1];
        const std::string out = *output;
        return {{file, out, [=] {
                     const int replaced = importTranslations(file, translation, out, askedPage, codePage);
                     // Looked at once the import has succeeded, so it adds a warning on standard
                     // error without failing the job. The folder form needs no such look at the
                     // name, because its output keeps the container's own file name.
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
        // For data/menu.res with -t tr and -d out, these are tr/menu.po, tr/menu.csv and
        // out/menu.res.
        const std::string po = inFolder(*translations, stemOf(file) + ".po");
        const std::string csv = inFolder(*translations, stemOf(file) + ".csv");
        const std::string out = inFolder(*folder, std::string(fileNameOf(file)));
        jobs.push_back({file, out, [=] {
                            // Looked up when the job runs, not while planning, so a missing
                            // translation is an error of that container's job. The PO file wins
                            // when both exist, and an empty string stands for neither.
                            const std::string translation = pathExists(po)    ? po
                                                            : pathExists(csv) ? csv
                                                                              : std::string();
                            if (translation.empty()) {
                                throw CommandError("no translation: neither " + po + " nor " + csv +
                                                   " exists");
                            }
                            const int replaced =
                                importTranslations(file, translation, out, askedPage, codePage);
                            return replacedReport(out, replaced, translation);
                        }});
    }
    return jobs;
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

// Works in a fixed order: read and check both files, measure the new layout, put the new texts
// into the table, then write. An error in the first two steps leaves before the output is opened.
int importTranslations(const std::string& containerPath, const std::string& translationPath,
                       const std::string& outputPath, const std::optional<std::string>& askedPage,
                       const CodePage& defaultPage, FileSystem& fs) {
    TranslatedContainer read =
        readTranslatedContainer(containerPath, translationPath, askedPage, defaultPage, fs);
    ItemTable& table = read.table;
    std::vector<TranslatedText>& replacements = read.texts;

    // Refused before anything is written: no reader could open what a wrapped offset points to.
    std::vector<std::uint64_t> lengths;
    // The length each text will have, by row number: the old lengths first, then the replaced ones
    // over them. Rows of 5, 7 and 4 bytes with a 10-byte translation for item 1 give 5, 10 and 4.
    lengths.reserve(table.rows.size());
    for (const ItemRow& row : table.rows) lengths.push_back(row.text.size());
    for (const TranslatedText& text : replacements) lengths[text.index] = text.bytes.size();
    // An empty table has no first row to take the starting position from, so the check is skipped
    // and the container is written without it.
    if (!table.rows.empty()) {
        if (const auto overflow = layoutOverflow(table.rows.front().position, lengths)) {
            throw CommandError(layoutOverflowMessage(outputPath, *overflow));
        }
    }
    // Moving leaves text.bytes without its content, so the lengths had to be taken before this.
    // The entries themselves stay in the vector, which keeps the count returned below right.
    for (TranslatedText& text : replacements) table.rows[text.index].text = std::move(text.bytes);
    // Both inputs are handed over while still open in read, so that an output path naming either
    // of them can be recognised.
    ReplacingOutput output(outputPath, {read.source.get(), read.translationFile.get()}, fs);
    // The source is passed along with the table, so read must outlive this call. Commit comes
    // last: if writing throws, it is never reached.
    writeContainer(*read.source, table, output.file());
    output.commit();
    return static_cast<int>(replacements.size());
}

}  // namespace zarn
