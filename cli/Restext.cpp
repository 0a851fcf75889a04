#include "Restext.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "OutputNames.h"
#include "ProgramEnvironment.h"

namespace zarn {

namespace {

// Every option given must be one the command takes; the first other one is named.
void requireOptionsOf(const Command& command, const CommandLine& line) {
    for (const Option& option : kOptions) {
        if (!line.has(option.longName)) continue;
        const bool taken = std::any_of(
            command.options.begin(), command.options.end(),
            [&](const char* name) { return std::string_view(name) == option.longName; });
        if (!taken) {
            throw UsageError(std::string(option.longName) + " does not apply to " + line.command);
        }
    }
}

// Checked before anything is written: a second container would silently replace (or, in
// extract's folders, mix into) what the first one wrote.
void requireOwnOutputs(const Command& command, const std::vector<Job>& jobs) {
    std::vector<PlannedOutput> outputs;
    for (const Job& job : jobs) {
        if (!job.output.empty()) outputs.push_back({job.container, job.output});
    }
    const std::string shared = sharedOutput(outputs);
    if (!shared.empty()) throw UsageError(shared + "; give them separate runs or folders");
    // Nor may one container's output replace another container of the same run.
    if (!command.writesFolders) {
        const std::string over = outputOverAnotherContainer(outputs);
        if (!over.empty()) throw UsageError(over + "; give them separate runs or folders");
    }
}

// Standard output cannot be written: nothing later could be reported either.
class StandardOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

int runJobs(const Command& command, const std::vector<Job>& jobs) {
    const bool showProgress = jobs.size() > 1 && command.showsProgress && standardErrorIsTerminal();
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
    return status;
}

// A summary or an option's help, its lines after the first indented to its column.
std::string indented(const char* text, std::size_t column) {
    std::string out;
    for (const char c : std::string_view(text)) {
        out += c;
        if (c == '\n') out += std::string(column, ' ');
    }
    return out;
}

}  // namespace

Plan planCommandLine(const std::vector<std::string>& arguments) {
    const CommandLine line = parseCommandLine(arguments);
    Plan plan;
    if (line.has("--help")) {
        plan.request = Plan::Request::Help;
        return plan;
    }
    if (line.has("--version")) {
        plan.request = Plan::Request::Version;
        return plan;
    }
    if (line.command.empty()) throw UsageError("no command given");
    const std::string pageName = line.value("--codepage").value_or(CodePage::localeDefaultName());
    const std::optional<CodePage> codePage = CodePage::byName(pageName);
    if (!codePage) {
        throw UsageError("unknown code page \"" + pageName +
                         "\" (pages such as windows-1252, cp1251, 1250 or 932)");
    }
    const std::vector<Command>& commands = restextCommands();
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const Command& c) { return line.command == c.name; });
    if (command == commands.end()) throw UsageError("unknown command \"" + line.command + "\"");
    requireOptionsOf(*command, line);
    plan.command = &*command;
    plan.jobs = command->plan(Invocation{line, *codePage});
    requireOwnOutputs(*command, plan.jobs);
    return plan;
}

std::string usageText() {
    constexpr std::size_t kSummaryColumn = 12;
    std::string text = "Usage:\n";
    for (const Command& command : restextCommands()) {
        for (const char* usage : command.usage) text += std::string("  restext ") + usage + '\n';
    }
    text += "\nCommands:\n";
    for (const Command& command : restextCommands()) {
        std::string name = std::string("  ") + command.name;
        name.resize(std::max(kSummaryColumn, name.size() + 2), ' ');
        text += name + indented(command.summary, kSummaryColumn) + '\n';
    }
    constexpr std::size_t kHelpColumn = 27;
    text += "\nOptions:\n";
    for (const Option& option : kOptions) {
        std::string name = option.shortName != nullptr ? std::string("  ") + option.shortName + ", "
                                                       : std::string(6, ' ');
        name += option.longName;
        if (option.valueName != nullptr) name += std::string(" ") + option.valueName;
        name.resize(std::max(kHelpColumn, name.size() + 2), ' ');
        text += name + indented(option.help, kHelpColumn) + '\n';
    }
    text +=
        "\nExit status: 0 success, 1 a file failed (the others are still done), 2 usage error.\n";
    return text;
}

int runRestext(const std::vector<std::string>& arguments) {
    Plan plan;
    try {
        plan = planCommandLine(arguments);
    } catch (const UsageError& error) {
        std::cerr << "restext: " << error.what() << "\nTry 'restext --help'.\n";
        return kUsageError;
    }
    switch (plan.request) {
        case Plan::Request::Help:
            std::cout << usageText();
            return closeStandardOutput(kSuccess);
        case Plan::Request::Version:
            std::cout << "restext " << programVersion() << '\n';
            return closeStandardOutput(kSuccess);
        case Plan::Request::Jobs:
            break;
    }
    return closeStandardOutput(runJobs(*plan.command, plan.jobs));
}

}  // namespace zarn
