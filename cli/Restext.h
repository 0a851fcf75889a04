#pragma once

#include <string>
#include <vector>

#include "Command.h"

namespace zarn {

// restext's exit statuses.
inline constexpr int kSuccess = 0;
inline constexpr int kFileFailed = 1;  // a file failed; the others are still done
inline constexpr int kUsageError = 2;

// What a command line asks restext to do, with nothing done yet.
struct Plan {
    enum class Request { Help, Version, Jobs };
    Request request = Request::Jobs;
    const Command* command = nullptr;  // for Jobs
    std::vector<Job> jobs;
};

// The plan for the arguments (without the program name): the command's rules applied, every
// output checked against the others. Throws UsageError with the message restext prints.
Plan planCommandLine(const std::vector<std::string>& arguments);

// What --help prints.
std::string usageText();

// Plans and runs the command line, printing reports to standard output and failures to
// standard error, and closes standard output. Returns the exit status.
int runRestext(const std::vector<std::string>& arguments);

}  // namespace zarn
