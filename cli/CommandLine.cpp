/*
 * Sorts the argument words in one pass from left to right into a command word, operands and a map
 * of options, checking each option against a single table. Either spelling of an option is stored
 * under its long name, so value() and has() find nothing when asked for a short one. The first
 * word that does not add up ends the pass with UsageError; whether an option suits the command is
 * not decided here.
 */
#include "CommandLine.h"

#include <algorithm>

namespace zarn {

const std::vector<Option> kOptions = {
    {"--output", "-o", "FILE", "output file (one FILE.res only)"},
    {"--dir", "-d", "DIR", "output folder (must exist); DIR/NAME.po, DIR/NAME.res, ..."},
    {"--translations", "-t", "DIR",
     "import: the translation of NAME.res is DIR/NAME.po, else\nDIR/NAME.csv"},
    {"--format", nullptr, "TYPE",
     "export with -d: po, pot or csv (default po); extract: png\nwrites the pictures as indexed PNG files"},
    {"--nearest", nullptr, nullptr,
     "pack: colours the palette lacks become the nearest palette\ncolour (counted) instead of refused"},
    {"--palette", nullptr, "FILE",
     "extract, pack: the palette for images (default\npalette.bin beside restext)"},
    {"--codepage", nullptr, "NAME",
     "the texts' code page, e.g. windows-1251, cp1250, 1253, 932\n(default: the Windows page "
     "of the current locale)"},
    {"--help", "-h", nullptr, "show this help"},
    {"--version", nullptr, nullptr, "show the version"},
};

std::optional<std::string> CommandLine::value(std::string_view longName) const {
    const auto found = options.find(std::string(longName));
    if (found == options.end()) return std::nullopt;
    return found->second;
}

bool CommandLine::has(std::string_view longName) const {
    return options.count(std::string(longName)) != 0;
}

namespace {

bool isNamed(const Option& option, std::string_view name) {
    return name == option.longName || (option.shortName != nullptr && name == option.shortName);
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // The empty word is caught before arg[0] is looked at. After "--" even "--help" lands here
        // as a plain word.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            if (line.command.empty()) {
                line.command = arg;
            } else {
                line.operands.push_back(arg);
            }
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // A flag is its name alone: "--help=x" names no option.
        const auto flag = std::find_if(kOptions.begin(), kOptions.end(), [&](const Option& o) {
            return o.valueName == nullptr && isNamed(o, arg);
        });
        if (flag != kOptions.end()) {
            // Indexing the map is enough to create an entry with an empty value, which has() then
            // finds; a repeated flag changes nothing.
            line.options[flag->longName];
            continue;
        }
        const std::size_t equals = arg.find('=');
        // Without '=' the position is npos and substr keeps the whole word. "--dir=out" splits
        // into "--dir" and "out".
        const std::string name = arg.substr(0, equals);
        const auto option = std::find_if(kOptions.begin(), kOptions.end(), [&](const Option& o) {
            return o.valueName != nullptr && isNamed(o, name);
        });
        if (option == kOptions.end()) throw UsageError("unknown option " + name);
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next word is taken whatever it looks like, so "-o --dir" names a file "--dir";
            // advancing i keeps the loop from reading it again.
            value = arguments[++i];
        } else {
            throw UsageError("option " + name + " needs a value");
        }
        // Looked up by long name, so "-o a --output b" is refused as well.
        if (line.has(option->longName)) throw UsageError("option " + name + " given twice");
        line.options[option->longName] = value;
    }
    return line;
}

}  // namespace zarn
