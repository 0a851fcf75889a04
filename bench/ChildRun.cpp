/*
 * Runs a measurement in a forked child and brings its figures back as text lines over a pipe. Both
 * entry points fork, let the child write its "name=value" lines into the pipe, and leave the
 * parent in collect, which reads to the end, reaps the child and turns the lines into a
 * RunOutcome. Parent and child share only the pipe and the exit status, so a crash or a hang in
 * the child becomes an error text in the parent.
 */
#include "ChildRun.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

namespace zarn::bench {

namespace {

// A pipe may take only part of the text, so the loop goes on from where the last write stopped. A
// failure other than an interrupted call ends it silently, and the reader then sees a shorter
// report.
void writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, data, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        data += put;
        left -= static_cast<std::size_t>(put);
    }
}

// Reads the child's report until it closes the pipe or the time is up, then reaps the child.
RunOutcome collect(pid_t pid, int fd, int timeoutSeconds) {
    RunOutcome outcome;
    std::string report;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd waitFor{fd, POLLIN, 0};
        // Waits in slices of at most a second, which also keeps the value within int however long
        // the timeout is. With 2,500 ms left and a silent child the waits are about 1000, 1000 and
        // 500 ms.
        const int ready = ::poll(&waitFor, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // Zero bytes means that every write end is closed, normally because the child has ended.
        if (got <= 0) break;
        report.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // The kill has to come before the wait: waitpid has no time limit of its own and would block
    // on a hanging child.
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        // Splits at the first '=', so a message may hold more of them: "error=a=b" gives "a=b".
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (name == "error") {
            outcome.error = value;
        } else {
            char* end = nullptr;
            const double number = std::strtod(value.c_str(), &end);
            // strtod leaves end at the start when it finds no number, and such a line is dropped.
            // Text after a number is ignored.
            if (end != value.c_str()) outcome.figures[name] = number;
        }
    }
    // The timeout is tested first, since the SIGKILL sent above would otherwise be reported as the
    // cause. A message from the child in turn wins over its bare exit status.
    if (timedOut) {
        outcome.error = "killed after " + std::to_string(timeoutSeconds) + " s";
    } else if (WIFSIGNALED(status)) {
        outcome.error = std::string("killed by signal ") + ::strsignal(WTERMSIG(status));
    } else if (outcome.error.empty() && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        outcome.error = "exit status " + std::to_string(WEXITSTATUS(status));
    }
    // Figures read before a failure stay in the outcome, so callers must look at ok first.
    outcome.ok = outcome.error.empty();
    return outcome;
}

}  // namespace

RunOutcome runInChild(const std::function<void(Figures&)>& work, int timeoutSeconds) {
    int fds[2];
    if (::pipe(fds) != 0) return {false, std::strerror(errno), {}};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {false, std::strerror(errno), {}};
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::ostringstream report;
        int status = 0;
        try {
            Figures figures;
            work(figures);
            // Reached only when work returns; figures filled in before an exception are not sent.
            // The stream's default six digits apply: 1234567 travels as 1.23457e+06.
            for (const auto& [name, value] : figures) report << name << '=' << value << '\n';
        } catch (const std::exception& error) {
            report << "error=" << error.what() << '\n';
            status = 1;
        }
        // The report is sent explicitly because _exit runs no destructors or exit handlers and
        // flushes no stdio buffers; output buffered before the fork is thus not printed a second
        // time.
        writeAll(fds[1], report.str());
        ::_exit(status);
    }
    ::close(fds[1]);
    // The parent's own write end must be closed by now, or the read in collect would never see the
    // end of the pipe.
    return collect(pid, fds[0], timeoutSeconds);
}

RunOutcome runProgram(const std::vector<std::string>& argv, int timeoutSeconds) {
    int fds[2];
    if (::pipe(fds) != 0) return {false, std::strerror(errno), {}};
    // Built before the fork. The pointers borrow from argv's strings, and execv needs the closing
    // null. argv must hold at least the program's path, which execv uses as given, without
    // searching PATH.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {false, std::strerror(errno), {}};
    }
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execv(args[0], args.data());
        // Runs only if execv failed. Standard output is already the pipe, so collect picks this
        // line up as the run's error.
        const std::string failed =
            "error=cannot run " + argv[0] + ": " + std::strerror(errno) + "\n";
        writeAll(STDOUT_FILENO, failed);
        ::_exit(127);
    }
    ::close(fds[1]);
    return collect(pid, fds[0], timeoutSeconds);
}

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Skips the six characters of "VmHWM:"; strtod passes over the blanks and stops at the
        // unit.
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
    }
    return 0;
}

}  // namespace zarn::bench
