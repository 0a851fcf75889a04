// Timing a benchmark step over a few runs: the wall-clock time and the processor time, printed
// as one line per step. Header-only: each benchmark program takes what it uses.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace zarn::bench {

// The processor time this process used so far (user and system), in milliseconds: on a busy
// machine it grows far less than the time that passes.
inline double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs `step` `runs` times, each after `prepare` (not timed), and prints the median and the
// slowest time and the median processor time, the name left-aligned in nameWidth characters.
inline void measureRuns(const char* name, int nameWidth, int runs,
                        const std::function<void()>& step,
                        const std::function<void()>& prepare = {}) {
    std::vector<double> ms;
    std::vector<double> cpu;
    for (int run = 0; run < runs; ++run) {
        if (prepare) prepare();
        const double cpuBefore = cpuMs();
        const auto start = std::chrono::steady_clock::now();
        step();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        cpu.push_back(cpuMs() - cpuBefore);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-*s median %8.1f ms   slowest %8.1f ms   CPU median %8.1f ms\n", nameWidth, name,
                ms[runs / 2], ms.back(), cpu[runs / 2]);
    std::fflush(stdout);
}

}  // namespace zarn::bench
