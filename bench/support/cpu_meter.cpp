/*
 * Turns the tick counts of a process tree, read before and after a sleep, into seconds of CPU
 * time, per process and in total.
 */
#include "support/cpu_meter.h"

#include <unistd.h>

#include <thread>

namespace vessaro::bench {

CpuSnapshot snapshot_cpu(const std::vector<ProcessInfo>& processes) {
    CpuSnapshot snapshot;
    for (const ProcessInfo& process : processes) {
        snapshot.ticks[process.pid] = process.user_ticks + process.system_ticks;
    }
    return snapshot;
}

double cpu_seconds_between(const CpuSnapshot& before, const CpuSnapshot& after) {
    unsigned long long spent = 0;
    for (const auto& [pid, ticks] : after.ticks) {
        auto earlier = before.ticks.find(pid);
        const unsigned long long start = earlier == before.ticks.end() ? 0 : earlier->second;
        // Guards the unsigned subtraction: a count lower than before, as a reused pid can show,
        // adds 0 instead of wrapping round.
        spent += ticks > start ? ticks - start : 0;
    }
    // At 100 ticks a second, 250 ticks are 2.5 s.
    return static_cast<double>(spent) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

CpuUse measure_cpu(pid_t root, pid_t adopter, std::chrono::milliseconds interval) {
    const CpuSnapshot before = snapshot_cpu(process_tree(root, adopter));
    std::this_thread::sleep_for(interval);
    const std::vector<ProcessInfo> processes = process_tree(root, adopter);
    CpuUse use;
    for (const ProcessInfo& process : processes) {
        // A snapshot of one process makes the shared difference function yield that process's
        // part.
        CpuSnapshot one;
        one.ticks[process.pid] = process.user_ticks + process.system_ticks;
        use.processes.push_back({process, cpu_seconds_between(before, one)});
    }
    use.seconds = cpu_seconds_between(before, snapshot_cpu(processes));
    return use;
}

}  // namespace vessaro::bench
