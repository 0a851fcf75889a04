#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// A command line that does not add up: restext prints the message, points to --help and ends
// with the usage error status.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One of restext's options. The table of them (kOptions) is the one place an option is
// written: the parser reads it, and the usage text's "Options:" part is made from it
// (usageText).
struct Option {
    const char* longName;   // "--output"
    const char* shortName;  // "-o", or nullptr
    const char* valueName;  // "FILE" as the usage text shows it, or nullptr for a flag
    // What it does, as the usage text shows it beside the name; '\n' starts another line.
    const char* help;
};

// In the order the usage text lists them, and in which a command's refusal of options that
// do not apply to it names the first one given.
extern const std::vector<Option> kOptions;

// The command line as read, before any command's rules apply to it.
struct CommandLine {
    std::string command;                         // the first word that is no option
    std::vector<std::string> operands;           // the other words that are no options
    std::map<std::string, std::string> options;  // by long name; a flag's value is empty

    // The value given for the option of this long name, or nullopt when it was not given.
    std::optional<std::string> value(std::string_view longName) const;
    bool has(std::string_view longName) const;
};

// Reads the arguments (without the program name). A word starting with '-' is an option
// ("--name VALUE", "--name=VALUE", "-o VALUE"; a flag is its name alone), except "-" itself
// and every word after "--". Throws UsageError for an option that is not in kOptions, lacks
// its value or, unless a flag, is given twice.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace zarn
