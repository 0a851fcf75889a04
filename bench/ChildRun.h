#pragma once

// Every measured run happens in a child process of its own: each starts from the same state,
// a run that hangs is killed, and the child's peak memory is its own.

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zarn::bench {

// What one run reports, by name: "seconds", "peak_kb", ...
using Figures = std::map<std::string, double>;

struct RunOutcome {
    bool ok = false;
    std::string error;  // why the run gave no figures: its own message, a signal or the timeout
    Figures figures;
};

// Runs `work` in a forked child. The figures it fills are passed back through a pipe; an
// exception ends the run with its message. A child still running after `timeoutSeconds` is
// killed.
RunOutcome runInChild(const std::function<void(Figures&)>& work, int timeoutSeconds);

// Runs a program in a child. Its standard output lines "name=value" are its figures, a line
// "error=text" its failure; other lines are ignored.
RunOutcome runProgram(const std::vector<std::string>& argv, int timeoutSeconds);

// This process's peak resident memory (VmHWM) in KiB, 0 if unknown.
double peakResidentKb();

// Processor time (user and system) this process has used so far, in seconds. Set against the
// seconds of a run, it tells work from waiting (for the disk, or for a core on a busy machine).
double cpuSeconds();

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace zarn::bench
