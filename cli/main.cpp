// restext: the texts of RES containers for translation tools, from the command line.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "CodePage.h"
#include "Commands.h"
#include "OutputNames.h"
#include "PackCommand.h"
#include "ProgramEnvironment.h"
#include "ResError.h"
#include "ResFormat.h"
#include "RestextCommands.h"

namespace {

using namespace zarn;

constexpr int kSuccess = 0;
constexpr int kFileFailed = 1;
constexpr int kUsageError = 2;

constexpr const char* kUsage = R"(Usage:
  restext list FILE.res...
  restext export FILE.res -o OUT.po|OUT.pot|OUT.csv
  restext export FILE.res... -d DIR [--format po|pot|csv]
  restext import FILE.res TRANSLATION.po|.csv -o OUT.res
  restext import FILE.res... -t TRANSLATIONS -d DIR
  restext extract FILE.res... -d DIR [--palette FILE]
  restext pack FILE.res DIR -o OUT.res [--palette FILE]

Commands:
  list      print every item: Index, Offset, Position, Size and text, tab-separated
  export    write one translation entry per item (index as PO msgctxt / CSV "index")
  import    write a container with the translated texts replaced (the source is never
            written; an empty or fuzzy translation keeps the original text)
  extract   write each item into a numbered file (0000.txt, ...; images as .pcx with
            the palette appended)
  pack      rebuild an image container from the numbered .pcx files in DIR, as
            extract writes them: each must end in the palette, which is taken off;
            items without a file (0 or 1 bytes) keep their bytes

Options:
  -o, --output FILE        output file (one FILE.res only)
  -d, --dir DIR            output folder (must exist); DIR/NAME.po, DIR/NAME.res, ...
  -t, --translations DIR   import: the translation of NAME.res is DIR/NAME.po, else
                           DIR/NAME.csv
      --format po|pot|csv  export with -d: the file type (default po)
      --palette FILE       extract, pack: the palette for images (default
                           palette.bin beside restext)
      --codepage NAME      the texts' code page, e.g. windows-1251, cp1250, 1253, 932
                           (default: the Windows page of the current locale)
  -h, --help               show this help
      --version            show the version

Exit status: 0 success, 1 a file failed (the others are still done), 2 usage error.
)";

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Standard output cannot be written: nothing later could be reported either.
class StandardOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Arguments {
    std::string command;
    std::vector<std::string> files;
    std::optional<std::string> output;
    std::optional<std::string> folder;
    std::optional<std::string> translations;
    std::optional<std::string> format;
    std::optional<std::string> palette;
    std::optional<std::string> codePage;
    bool help = false;
    bool version = false;
};

Arguments parseArguments(const std::vector<std::string>& argv) {
    Arguments args;
    struct Option {
        const char* longName;
        const char* shortName;
        std::optional<std::string> Arguments::*value;
    };
    const Option options[] = {
        {"--output", "-o", &Arguments::output},
        {"--dir", "-d", &Arguments::folder},
        {"--translations", "-t", &Arguments::translations},
        {"--format", nullptr, &Arguments::format},
        {"--palette", nullptr, &Arguments::palette},
        {"--codepage", nullptr, &Arguments::codePage},
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            if (args.command.empty()) {
                args.command = arg;
            } else {
                args.files.push_back(arg);
            }
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            args.help = true;
            continue;
        }
        if (arg == "--version") {
            args.version = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const Option* option = nullptr;
        for (const Option& candidate : options) {
            if (name == candidate.longName ||
                (candidate.shortName != nullptr && name == candidate.shortName)) {
                option = &candidate;
            }
        }
        if (option == nullptr) throw UsageError("unknown option " + name);
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < argv.size()) {
            value = argv[++i];
        } else {
            throw UsageError("option " + name + " needs a value");
        }
        if (args.*(option->value)) throw UsageError("option " + name + " given twice");
        args.*(option->value) = value;
    }
    return args;
}

void allowOnly(const Arguments& args, std::initializer_list<const char*> allowed) {
    const std::pair<const char*, const std::optional<std::string>*> given[] = {
        {"--output", &args.output},
        {"--dir", &args.folder},
        {"--translations", &args.translations},
        {"--format", &args.format},
        {"--palette", &args.palette},
        {"--codepage", &args.codePage},
    };
    for (const auto& [name, value] : given) {
        if (!value->has_value()) continue;
        bool ok = false;
        for (const char* allowedName : allowed) ok = ok || std::string(allowedName) == name;
        if (!ok) throw UsageError(std::string(name) + " does not apply to " + args.command);
    }
}

// "gametext" for "data/gametext.res".
std::string stemOf(const std::string& path) {
    const std::string name(fileNameOf(path));
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folderPrefix(folder) + name;
}

std::string programFolder() {
    const std::string folder = runningProgramFolder();
    return folder.empty() ? std::string(".") + kPathSeparator : folder;
}

struct Job {
    std::string container;
    std::string output;  // the file or folder written; empty for none
    // Does the work; returns the line that reports it (empty for none).
    std::function<std::string()> run;
};

// The jobs the command line asks for; throws UsageError when it does not add up.
std::vector<Job> plan(const Arguments& args, const CodePage& codePage) {
    const std::vector<std::string>& files = args.files;
    std::vector<Job> jobs;
    if (args.command == "list") {
        allowOnly(args, {"--codepage"});
        if (files.empty()) throw UsageError("list needs at least one FILE.res");
        const bool headings = files.size() > 1;
        for (const std::string& file : files) {
            jobs.push_back({file, {}, [file, codePage, headings] {
                                if (headings) std::cout << "==> " << file << " <==\n";
                                listContainer(file, codePage, std::cout);
                                return std::string();
                            }});
        }
    } else if (args.command == "export") {
        allowOnly(args, {"--output", "--dir", "--format", "--codepage"});
        if (files.empty()) throw UsageError("export needs at least one FILE.res");
        if (args.output.has_value() == args.folder.has_value()) {
            throw UsageError("export needs either -o OUT (one FILE.res) or -d DIR");
        }
        if (args.output) {
            if (files.size() != 1) throw UsageError("-o takes one FILE.res; use -d DIR for more");
            if (args.format) throw UsageError("--format goes with -d; -o takes it from OUT");
            TranslationFormat format{};
            if (!translationFormatOf(*args.output, format)) {
                throw UsageError("OUT must end in .po, .pot or .csv: " + *args.output);
            }
            const std::string out = *args.output;
            const std::string file = files.front();
            jobs.push_back({file, out, [=] {
                                exportTranslations(file, out, format, codePage);
                                return out + ": exported from " + file;
                            }});
        } else {
            const std::string extension = args.format.value_or("po");
            TranslationFormat format{};
            if (!translationFormatOf("x." + extension, format)) {
                throw UsageError("--format must be po, pot or csv");
            }
            for (const std::string& file : files) {
                const std::string out = inFolder(*args.folder, stemOf(file) + "." + extension);
                jobs.push_back({file, out, [=] {
                                    exportTranslations(file, out, format, codePage);
                                    return out + ": exported from " + file;
                                }});
            }
        }
    } else if (args.command == "import") {
        allowOnly(args, {"--output", "--dir", "--translations", "--codepage"});
        if (args.output) {
            if (args.folder || args.translations) {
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
            const std::string out = *args.output;
            jobs.push_back({file, out, [=] {
                                const int replaced =
                                    importTranslations(file, translation, out, codePage);
                                const std::string warning =
                                    containerKindWarning(out, ContainerKind::Text);
                                if (!warning.empty()) {
                                    std::cerr << "restext: warning: " << warning << '\n';
                                }
                                return out + ": " + std::to_string(replaced) +
                                       " texts replaced from " + translation;
                            }});
        } else {
            if (!args.folder || !args.translations) {
                throw UsageError("import needs -o OUT.res, or -t TRANSLATIONS and -d DIR");
            }
            if (files.empty()) throw UsageError("import needs at least one FILE.res");
            for (const std::string& file : files) {
                const std::string po = inFolder(*args.translations, stemOf(file) + ".po");
                const std::string csv = inFolder(*args.translations, stemOf(file) + ".csv");
                const std::string out = inFolder(*args.folder, std::string(fileNameOf(file)));
                jobs.push_back({file, out, [=] {
                                    const std::string translation = pathExists(po)    ? po
                                                                    : pathExists(csv) ? csv
                                                                                      : std::string();
                                    if (translation.empty()) {
                                        throw CommandError("no translation: neither " + po +
                                                           " nor " + csv + " exists");
                                    }
                                    const int replaced =
                                        importTranslations(file, translation, out, codePage);
                                    return out + ": " + std::to_string(replaced) +
                                           " texts replaced from " + translation;
                                }});
            }
        }
    } else if (args.command == "extract") {
        allowOnly(args, {"--dir", "--palette", "--codepage"});
        if (files.empty()) throw UsageError("extract needs at least one FILE.res");
        if (!args.folder) throw UsageError("extract needs -d DIR");
        const std::string palette =
            args.palette.value_or(ProgramFolders::at(programFolder()).paletteFile);
        const bool ownFolders = files.size() > 1;
        for (const std::string& file : files) {
            const std::string folder =
                ownFolders ? inFolder(*args.folder, stemOf(file)) : *args.folder;
            jobs.push_back({file, folder, [=] {
                                // An image container needs the palette: a palette that cannot
                                // be read, or is none, fails the container before its folder
                                // is made.
                                if (kindOfFileName(file) == ContainerKind::Image) {
                                    CommandInputs checkedOnly;
                                    readPalette(palette, checkedOnly);
                                }
                                // Several containers would overwrite each other's numbered
                                // files: each gets a folder of its own inside DIR.
                                if (ownFolders) {
                                    if (const int error = makeFolder(folder)) {
                                        throw cannotCreateFile(folder, error);
                                    }
                                }
                                extractItems(file, folder, palette);
                                return folder + ": extracted from " + file;
                            }});
        }
    } else if (args.command == "pack") {
        allowOnly(args, {"--output", "--palette", "--codepage"});
        if (files.size() != 2 || !args.output)
            throw UsageError("pack takes one FILE.res, one DIR and -o OUT.res");
        const std::string palette =
            args.palette.value_or(ProgramFolders::at(programFolder()).paletteFile);
        const std::string file = files[0];
        const std::string folder = files[1];
        const std::string out = *args.output;
        jobs.push_back({file, out, [=] {
                            const PackReport report = packImages(file, folder, palette, out);
                            std::vector<std::string> warnings = report.warnings;
                            const std::string warning =
                                containerKindWarning(out, ContainerKind::Image);
                            if (!warning.empty()) warnings.push_back(warning);
                            for (const std::string& line : warnings) {
                                std::cerr << "restext: warning: " << line << '\n';
                            }
                            return packSummary(report, out, folder);
                        }});
    } else {
        throw UsageError("unknown command \"" + args.command + "\"");
    }
    // Checked before anything is written: a second container would silently replace (or, in
    // extract's folders, mix into) what the first one wrote.
    std::vector<PlannedOutput> outputs;
    for (const Job& job : jobs) {
        if (!job.output.empty()) outputs.push_back({job.container, job.output});
    }
    const std::string shared = sharedOutput(outputs);
    if (!shared.empty()) throw UsageError(shared + "; give them separate runs or folders");
    // Nor may one container's output replace another container of the same run.
    if (args.command != "extract") {
        const std::string over = outputOverAnotherContainer(outputs);
        if (!over.empty()) throw UsageError(over + "; give them separate runs or folders");
    }
    return jobs;
}

// Flushes what restext printed to standard output. False when it did not all reach it, with
// the system's reason (0 when it gave none).
bool flushStandardOutput(int& reason) {
    errno = 0;
    std::cout.flush();
    const bool flushed = std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout);
    reason = errno;
    return flushed;
}

std::string standardOutputFailure(int reason) {
    return std::string("cannot write to standard output: ") +
           std::strerror(reason != 0 ? reason : EIO);
}

// What restext printed must have reached standard output: a full disk or a closed pipe is a
// failure like any other. Throws naming the reason.
void requireStandardOutputWritten() {
    int reason = 0;
    if (!flushStandardOutput(reason)) throw StandardOutputError(standardOutputFailure(reason));
}

// The exit status once standard output is closed: kFileFailed, with a message, when what was
// printed did not all reach it.
int closeStandardOutput(int status) {
    int reason = 0;
    bool failed = !flushStandardOutput(reason);
    if (std::fclose(stdout) != 0) {
        failed = true;
        if (reason == 0) reason = errno;
    }
    if (!failed) return status;
    std::cerr << "restext: " << standardOutputFailure(reason) << '\n';
    return kFileFailed;
}

// Every line of the message, each naming the container it is about.
void reportFailure(const std::string& container, const std::string& message) {
    std::size_t start = 0;
    while (start <= message.size()) {
        std::size_t end = message.find('\n', start);
        if (end == std::string::npos) end = message.size();
        std::cerr << "restext: " << container << ": " << message.substr(start, end - start) << '\n';
        start = end + 1;
    }
}

int run(const std::vector<std::string>& arguments) {
    Arguments args;
    std::vector<Job> jobs;
    try {
        args = parseArguments(arguments);
        if (args.help) {
            std::cout << kUsage;
            return closeStandardOutput(kSuccess);
        }
        if (args.version) {
            std::cout << "restext " << programVersion() << '\n';
            return closeStandardOutput(kSuccess);
        }
        if (args.command.empty()) throw UsageError("no command given");
        const std::string pageName = args.codePage ? *args.codePage : CodePage::localeDefaultName();
        const std::optional<CodePage> codePage = CodePage::byName(pageName);
        if (!codePage) {
            throw UsageError("unknown code page \"" + pageName +
                             "\" (pages such as windows-1252, cp1251, 1250 or 932)");
        }
        jobs = plan(args, *codePage);
    } catch (const UsageError& error) {
        std::cerr << "restext: " << error.what() << "\nTry 'restext --help'.\n";
        return kUsageError;
    }

    const bool showProgress = jobs.size() > 1 && args.command != "list" && standardErrorIsTerminal();
    auto clearProgress = [showProgress] {
        if (showProgress) std::cerr << "\r\033[K" << std::flush;
    };
    int status = kSuccess;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (showProgress) {
            std::cerr << "\r\033[K[" << i + 1 << '/' << jobs.size() << "] " << jobs[i].container
                      << std::flush;
        }
        try {
            errno = 0;
            const std::string report = jobs[i].run();
            clearProgress();
            if (!report.empty()) std::cout << report << '\n';
            requireStandardOutputWritten();
        } catch (const StandardOutputError& error) {
            clearProgress();
            std::cerr << "restext: " << error.what() << '\n';
            return kFileFailed;
        } catch (const std::exception& error) {
            std::cout.flush();
            clearProgress();
            reportFailure(jobs[i].container, error.what());
            status = kFileFailed;
        }
    }
    clearProgress();
    return closeStandardOutput(status);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        prepareStandardStreams();
        return run(commandLineArguments(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "restext: " << error.what() << '\n';
        return kFileFailed;
    }
}
