// restext check: the translated entries whose placeholders differ from their item's text.

#include "Command.h"
#include "Commands.h"
#include "Placeholders.h"
#include "ResFormat.h"
#include "Restext.h"
#include "RestextCommands.h"
#include "TranslatedTexts.h"

namespace zarn {

namespace {

// Checks the operands while planning and leaves the reading of both files to the single job it
// returns. The job's output path is empty because a check writes no file.
std::vector<Job> planCheck(const Invocation& call) {
    const CommandLine& line = call.line;
    const std::vector<std::string>& files = line.operands;
    if (files.size() != 2) {
        throw UsageError("check takes one FILE.res and one TRANSLATION file");
    }
    // Called for its UsageError alone: a wrong extension is refused before the job exists, and the
    // format returned is not needed here.
    translationOperandFormat(files[1]);
    const std::string file = files[0];
    const std::string translation = files[1];
    // Kept apart from the default page and left empty when the option is absent, so that a page
    // asked for can be compared with the one the translation file names.
    const std::optional<std::string> askedPage = line.value("--codepage");
    const CodePage& codePage = call.codePage;
    // Captured by value, since the job runs after this function has returned; codePage is a
    // reference here, but the capture copies the page itself.
    return {{file, {}, [=] {
                 const std::vector<std::string> problems =
                     placeholderProblems(file, translation, askedPage, codePage);
                 if (problems.empty()) {
                     return translation + ": every translation keeps the placeholders of its text";
                 }
                 // One line per problem, then the count: two problems give three lines, the last
                 // ending in "2 translations lost or added placeholders".
                 std::string report;
                 for (const std::string& problem : problems) report += problem + '\n';
                 report += translation + ": " + std::to_string(problems.size()) +
                           (problems.size() == 1 ? " translation lost or added placeholders"
                                                 : " translations lost or added placeholders");
                 // Thrown rather than returned, so that a check with problems is not reported as a
                 // job that succeeded.
                 throw Findings(report);
             }}};
}

}  // namespace

Command checkCommand() {
    return {
        .name = "check",
        .usage = {"check FILE.res TRANSLATION.po|.csv"},
        .summary =
            "list every translated entry that lost or added a placeholder of its text\n"
            "(%d, {0}, ^C3, line breaks); exit status 1 when there is one",
        .options = {"--codepage"},
        .plan = planCheck,
        .failureStatus = kUsageError,
    };
}

std::vector<std::string> placeholderProblems(const std::string& containerPath,
                                             const std::string& translationPath,
                                             const std::optional<std::string>& askedPage,
                                             const CodePage& defaultPage, FileSystem& fs) {
    // Kept for the whole function, because table and codePage below are references into it.
    const TranslatedContainer read =
        readTranslatedContainer(containerPath, translationPath, askedPage, defaultPage, fs);
    const ItemTable& table = read.table;
    const CodePage& codePage = read.codePage;
    std::vector<std::string> problems;
    for (const TranslatedText& text : read.texts) {
        // The new text is decoded back from the bytes import would store, with the same page as
        // the old one, so both sides are compared in the same form. The item's index serves as its
        // row number in the table.
        const PlaceholderCheck check = checkPlaceholders(
            codePage.decode(table.rows[text.index].text), codePage.decode(text.bytes));
        if (check.ok()) continue;
        problems.push_back(translationPath + ":" + std::to_string(text.line) + ": item " +
                           std::to_string(text.index) + ": " + check.describe());
    }
    return problems;
}

}  // namespace zarn
