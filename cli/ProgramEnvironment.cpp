/*
 * Gives the rest of the program one set of system calls under two implementations, chosen at
 * compile time by _WIN32. The Windows half converts between the program's UTF-8 strings and the
 * system's UTF-16 at each call that takes or returns text arguments or paths, while the other half
 * passes bytes through unchanged. prepareStandardStreams changes state of the console itself, so
 * it also arranges for the output page to be put back at exit.
 */
#include "ProgramEnvironment.h"

#ifdef _WIN32
// clang-format off: shellapi.h needs windows.h first
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "FileVersion.h"
#include "Win32Text.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace zarn {

#ifdef _WIN32

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    // Without the wide command line, argv is used as the C runtime supplied it, with no conversion
    // to UTF-8.
    if (wide == nullptr) {
        for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
        return arguments;
    }
    for (int i = 1; i < count; ++i) arguments.push_back(toUtf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

namespace {

// Kept at namespace scope because an atexit handler takes no arguments.
UINT consoleOutputPageBefore = 0;

void restoreConsoleOutputPage() { ::SetConsoleOutputCP(consoleOutputPageBefore); }

}  // namespace

void prepareStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (_isatty(_fileno(stdout)) || _isatty(_fileno(stderr))) {
        consoleOutputPageBefore = ::GetConsoleOutputCP();
        // The handler is registered only after a successful change, so a console already on UTF-8
        // is left alone at exit.
        if (consoleOutputPageBefore != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
            std::atexit(restoreConsoleOutputPage);
        }
    }
    const HANDLE console = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // Fails when standard error is redirected to a file or pipe, which then needs no mode change.
    if (::GetConsoleMode(console, &mode)) {
        ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

bool standardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool pathExists(const std::string& path) {
    return ::GetFileAttributesW(toUtf16(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int makeFolder(const std::string& path) {
    if (::CreateDirectoryW(toUtf16(path).c_str(), nullptr)) return 0;
    const DWORD error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS ? 0 : static_cast<int>(error);
}

std::string programVersion() { return runningProgramVersion(); }

#else

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    // With argc 0 the range is empty; starting at argv + 1 would put its start past its end.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void prepareStandardStreams() {}

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

bool pathExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

int makeFolder(const std::string& path) {
    // The condition groups as (created or EEXIST) ? 0 : errno, so a refused creation returns, for
    // example, EACCES. The umask narrows 0777.
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

std::string programVersion() { return ZARN_VERSION; }

#endif

}  // namespace zarn
