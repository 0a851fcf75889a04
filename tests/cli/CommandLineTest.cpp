// restext's command-line rules, in process: what each command line plans (containers and the
// files or folders they would write) and what it refuses, with the messages restext prints.
// Nothing here runs a job.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "Restext.h"
#include "TestSupport.h"

namespace zarn {
namespace {

// The words of a command line, split at blanks (no test needs a blank inside a word).
std::vector<std::string> wordsOf(const std::string& commandLine) {
    std::istringstream in(commandLine);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The message of the refusal, or "" when the command line is planned.
std::string refusalOf(const std::vector<std::string>& words) {
    try {
        planCommandLine(words);
    } catch (const UsageError& error) {
        return error.what();
    }
    return {};
}

std::string refusalOf(const std::string& commandLine) { return refusalOf(wordsOf(commandLine)); }

// "container -> output" for every job, in order.
std::vector<std::string> jobsOf(const std::string& commandLine) {
    std::vector<std::string> jobs;
    for (const Job& job : planCommandLine(wordsOf(commandLine)).jobs) {
        jobs.push_back(job.container + " -> " + job.output);
    }
    return jobs;
}

// Every command line that does not add up names what is wrong; restext prints the message
// after "restext: " and exits with the usage error status.
TEST(RestextCommandLine, RefusalsNameTheirReason) {
    const struct {
        const char* commandLine;
        const char* message;
    } cases[] = {
        // The options themselves.
        {"list --bogus x.res", "unknown option --bogus"},
        {"-x", "unknown option -x"},
        {"list --help=x x.res", "unknown option --help"},
        {"export x.res -o", "option -o needs a value"},
        {"list x.res --codepage", "option --codepage needs a value"},
        {"export x.res -o a.po -o b.po", "option -o given twice"},
        {"export x.res --output=a.po -o b.po", "option -o given twice"},
        {"export x.res -o a.po --output b.po", "option --output given twice"},
        // The command.
        {"", "no command given"},
        {"--codepage 1251", "no command given"},
        {"frobnicate x.res", "unknown command \"frobnicate\""},
        {"- x.res", "unknown command \"-\""},
        {"list --codepage no-such-page x.res",
         "unknown code page \"no-such-page\" (pages such as windows-1252, cp1251, 1250 or 932)"},
        {"list --codepage UTF-8 x.res",
         "unknown code page \"UTF-8\" (pages such as windows-1252, cp1251, 1250 or 932)"},
        // The code page is checked before the command and its options.
        {"frobnicate x.res --codepage bogus",
         "unknown code page \"bogus\" (pages such as windows-1252, cp1251, 1250 or 932)"},
        {"list --palette p.bin --codepage bogus x.res",
         "unknown code page \"bogus\" (pages such as windows-1252, cp1251, 1250 or 932)"},
        // list
        {"list", "list needs at least one FILE.res"},
        {"list --codepage 1252", "list needs at least one FILE.res"},
        // export
        {"export -o x.po", "export needs at least one FILE.res"},
        {"export x.res", "export needs either -o OUT (one FILE.res) or -d DIR"},
        {"export x.res -o x.po -d out", "export needs either -o OUT (one FILE.res) or -d DIR"},
        {"export a.res b.res -o out.po", "-o takes one FILE.res; use -d DIR for more"},
        {"export x.res -o x.po --format po", "--format goes with -d; -o takes it from OUT"},
        {"export x.res -o out.txt", "OUT must end in .po, .pot or .csv: out.txt"},
        {"export x.res --output=", "OUT must end in .po, .pot or .csv: "},
        {"export x.res -d out --format xml", "--format must be po, pot or csv"},
        // import
        {"import x.res", "import needs -o OUT.res, or -t TRANSLATIONS and -d DIR"},
        {"import x.res de.po", "import needs -o OUT.res, or -t TRANSLATIONS and -d DIR"},
        {"import x.res -d out", "import needs -o OUT.res, or -t TRANSLATIONS and -d DIR"},
        {"import x.res -t tr", "import needs -o OUT.res, or -t TRANSLATIONS and -d DIR"},
        {"import -t tr -d out", "import needs at least one FILE.res"},
        {"import x.res de.po -o o.res -d out",
         "import takes either -o OUT.res or -t TRANSLATIONS -d DIR"},
        {"import x.res de.po -o o.res -t tr",
         "import takes either -o OUT.res or -t TRANSLATIONS -d DIR"},
        {"import x.res -o o.res", "import with -o takes one FILE.res and one TRANSLATION file"},
        {"import x.res de.po fr.po -o o.res",
         "import with -o takes one FILE.res and one TRANSLATION file"},
        {"import x.res de.doc -o o.res", "TRANSLATION must end in .po, .pot or .csv: de.doc"},
        // extract
        {"extract x.res", "extract needs -d DIR"},
        {"extract -d out", "extract needs at least one FILE.res"},
        // pack
        {"pack", "pack takes one FILE.res, one DIR and -o OUT.res"},
        {"pack a.res dir", "pack takes one FILE.res, one DIR and -o OUT.res"},
        {"pack a.res -o o.res", "pack takes one FILE.res, one DIR and -o OUT.res"},
        {"pack a.res dir extra -o o.res", "pack takes one FILE.res, one DIR and -o OUT.res"},
        // Two containers into one output.
        {"export in/gametext.res in/gametext.res -d out",
         "in/gametext.res and in/gametext.res would both be written to out/gametext.po; give "
         "them separate runs or folders"},
        {"export a/gametext.res b/gametext.res -d out --format csv",
         "a/gametext.res and b/gametext.res would both be written to out/gametext.csv; give "
         "them separate runs or folders"},
        {"import a/gametext.res b/gametext.res -t tr -d out",
         "a/gametext.res and b/gametext.res would both be written to out/gametext.res; give "
         "them separate runs or folders"},
        {"extract a/gamepic.res b/gamepic.res -d out",
         "a/gamepic.res and b/gamepic.res would both be written to out/gamepic; give them "
         "separate runs or folders"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusalOf(c.commandLine), c.message) << c.commandLine;
    }
}

// Each command takes its own options; any other is refused, the first one given in the
// order of the usage text named, before the command's own rules are asked.
TEST(RestextCommandLine, EachCommandTakesItsOwnOptions) {
    const struct {
        const char* command;
        std::vector<std::string> takes;
    } commands[] = {
        {"list", {"--codepage"}},
        {"export", {"--output", "--dir", "--format", "--codepage"}},
        {"import", {"--output", "--dir", "--translations", "--codepage"}},
        {"extract", {"--dir", "--palette", "--format", "--codepage"}},
        {"pack", {"--output", "--palette", "--nearest", "--codepage"}},
    };
    for (const auto& command : commands) {
        for (const Option& option : kOptions) {
            if (option.valueName == nullptr) continue;  // --help and --version stop every command
            // A value every option accepts, and no container, so that the command's own rules
            // would refuse the line for something else.
            const std::vector<std::string> words = {command.command, option.longName, "1252"};
            const std::string refusal = refusalOf(words);
            const std::string notTaken =
                std::string(option.longName) + " does not apply to " + command.command;
            const bool taken =
                std::count(command.takes.begin(), command.takes.end(), option.longName) != 0;
            if (taken) {
                EXPECT_NE(refusal, notTaken) << command.command << ' ' << option.longName;
            } else {
                EXPECT_EQ(refusal, notTaken) << command.command << ' ' << option.longName;
            }
        }
    }
    EXPECT_EQ(refusalOf("list -t tr --palette p.bin -o out x.res"),
              "--output does not apply to list")
        << "the first in the usage text's order, not the command line's";
    EXPECT_EQ(refusalOf("pack x.res --dir out"), "--dir does not apply to pack")
        << "before pack's own rules";
}

// What the command lines that add up would do: which containers, into which files or folders.
TEST(RestextCommandLine, PlansOneJobPerContainer) {
    const struct {
        const char* commandLine;
        std::vector<std::string> jobs;
    } cases[] = {
        {"list a.res b/c.res", {"a.res -> ", "b/c.res -> "}},
        {"list -- -o.res", {"-o.res -> "}},
        {"list - --codepage=932", {"- -> "}},
        {"export in/gametext.res -o out.pot", {"in/gametext.res -> out.pot"}},
        {"export in/gametext.res --output=out.csv", {"in/gametext.res -> out.csv"}},
        {"export in/a.res in/b.x.res -d out", {"in/a.res -> out/a.po", "in/b.x.res -> out/b.x.po"}},
        {"export in/a.res -d out/ --format csv", {"in/a.res -> out/a.csv"}},
        {"export in/a.res -d out --format=pot", {"in/a.res -> out/a.pot"}},
        {"import in/gametext.res de.csv -o out.res", {"in/gametext.res -> out.res"}},
        {"import in/a.res in/b.res -t tr -d out",
         {"in/a.res -> out/a.res", "in/b.res -> out/b.res"}},
        // One container is extracted into DIR itself, several each into a folder of their own.
        {"extract in/gamepic.res -d out", {"in/gamepic.res -> out"}},
        {"extract in/gametext.res in/gamepic.res -d out",
         {"in/gametext.res -> out/gametext", "in/gamepic.res -> out/gamepic"}},
        {"pack in/gamepic.res folder -o out.res --palette p.bin", {"in/gamepic.res -> out.res"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jobsOf(c.commandLine), c.jobs) << c.commandLine;
    }
}

// --help and --version win over everything but an unknown option.
TEST(RestextCommandLine, HelpAndVersionAreAnsweredBeforeAnyRule) {
    const struct {
        const char* commandLine;
        Plan::Request request;
    } cases[] = {
        {"--help", Plan::Request::Help},
        {"-h", Plan::Request::Help},
        {"frobnicate --help", Plan::Request::Help},
        {"list --palette p.bin -h", Plan::Request::Help},
        {"--version", Plan::Request::Version},
        {"export --version --codepage bogus", Plan::Request::Version},
        {"--help --version", Plan::Request::Help},
    };
    for (const auto& c : cases) {
        const Plan plan = planCommandLine(wordsOf(c.commandLine));
        EXPECT_EQ(plan.request, c.request) << c.commandLine;
        EXPECT_TRUE(plan.jobs.empty()) << c.commandLine;
    }
    EXPECT_EQ(refusalOf("--help --bogus"), "unknown option --bogus");
}

// An output may not replace another container of the same run, under any name: here the
// second container is a link to the file the first one's export would write.
TEST(RestextCommandLine, OutputOverAnotherContainerIsRefused) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "out");
    test::writeFile(dir / "out/gametext.po", "");
    std::filesystem::create_symlink(dir / "out/gametext.po", dir / "link.res");
    EXPECT_EQ(refusalOf({"export", dir / "gametext.res", dir / "link.res", "-d", dir / "out"}),
              (dir / "out/gametext.po") + ", written from " + (dir / "gametext.res") +
                  ", is the container " + (dir / "link.res") +
                  "; give them separate runs or folders");
}

// The usage text lists every command and option; help that goes on over several lines keeps
// to its column.
TEST(RestextCommandLine, UsageTextShowsEveryCommandAndOption) {
    const std::string usage = usageText();
    for (const char* line : {
             "Usage:\n  restext list FILE.res...\n",
             "  restext import FILE.res... -t TRANSLATIONS -d DIR\n"
             "  restext extract FILE.res... -d DIR [--palette FILE] [--format png]\n",
             "\nCommands:\n  list      print every item",
             "  import    write a container with the translated texts replaced (the source is "
             "never\n            written; an empty or fuzzy translation keeps the original text)\n",
             "\nOptions:\n  -o, --output FILE        output file (one FILE.res only)\n",
             "  -t, --translations DIR   import: the translation of NAME.res is DIR/NAME.po, else\n"
             "                           DIR/NAME.csv\n",
             "      --format TYPE        export with -d: po, pot or csv (default po); extract: png\n"
             "                           writes the pictures as indexed PNG files\n",
             "  -h, --help               show this help\n"
             "      --version            show the version\n\nExit status: ",
         }) {
        EXPECT_NE(usage.find(line), std::string::npos) << line;
    }
    for (const Command& command : restextCommands()) {
        EXPECT_NE(usage.find(std::string("\n  restext ") + command.name + ' '), std::string::npos)
            << command.name;
        EXPECT_NE(usage.find(std::string("\n  ") + command.name + "  "), std::string::npos)
            << command.name;
    }
    for (const Option& option : kOptions) {
        EXPECT_NE(usage.find(std::string(option.longName) + (option.valueName ? " " : "")),
                  std::string::npos)
            << option.longName;
    }
}

}  // namespace
}  // namespace zarn
