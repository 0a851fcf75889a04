#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CodePage.h"
#include "CommandLine.h"

namespace zarn {

// One container's part of a command: restext runs the jobs one after another, and a job that
// fails is reported under its container while the others still run.
struct Job {
    std::string container;
    std::string output;  // the file or folder written; empty for none
    // Does the work; returns the line that reports it on standard output (empty for none).
    std::function<std::string()> run;
};

// What a command's rules are given: the command line and the code page the texts are in.
struct Invocation {
    const CommandLine& line;
    const CodePage& codePage;
};

// One restext command. Each is defined in a file of its own in commands/ and listed in the
// table of commands (CommandTable.cpp), which also gives their order in the usage text.
struct Command {
    const char* name;  // the word on the command line: "list"
    // The usage text's lines for the command, each after "restext ".
    std::vector<const char*> usage;
    // What it does, as the usage text's "Commands:" part shows it; '\n' starts another line.
    const char* summary;
    // The long names of the options it takes; any other option given is refused before its
    // rules are asked.
    std::vector<const char*> options;
    // Its rules: the jobs the command line asks for, or UsageError when it does not add up.
    // Nothing is run or written here.
    std::vector<Job> (*plan)(const Invocation&);
    // Its outputs are folders, which cannot replace a container: only checked for being
    // shared.
    bool writesFolders = false;
    // Several jobs show a progress line on a terminal; list, which prints the items, shows
    // none among them.
    bool showsProgress = true;
};

// Every command, in the order the usage text lists them.
const std::vector<Command>& restextCommands();

// The rules' helpers for the names commands make up.

// "gametext" for "data/gametext.res".
std::string stemOf(const std::string& path);
// folder/name, with one path separator between them.
std::string inFolder(const std::string& folder, const std::string& name);
// The palette of --palette, or palette.bin beside restext.
std::string paletteOption(const CommandLine& line);

}  // namespace zarn
