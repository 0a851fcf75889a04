#pragma once

#include <string>
#include <vector>

namespace zarn {

// What restext needs of the system beyond files, the same on every system it runs on.

// The command line's arguments in UTF-8, without the program name. On Windows they are read
// as the system holds them (UTF-16), so that any file name arrives whole, whatever the
// console's code page.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Standard output and error take bytes as they are given: on Windows in binary mode (no LF
// to CRLF), and a console shows them as UTF-8 with the progress line's control sequences.
void prepareStandardStreams();

bool standardErrorIsTerminal();

// True when path names anything (a file, a folder, ...).
bool pathExists(const std::string& path);

// Makes the folder; an existing one is fine. Returns 0, or the system's code for why not.
int makeFolder(const std::string& path);

// "1.0.0.0": the version the build gave this program (on Windows, read back from the
// executable's version resource).
std::string programVersion();

}  // namespace zarn
