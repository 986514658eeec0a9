#pragma once

// CPU time of a group of processes over an interval: user plus system time of every process
// (all threads), summed. A process that starts during the interval counts from zero; one that
// exits during it is lost, so measure groups that are settled.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <vector>

#include "support/process_tree.h"

namespace vessaro::bench {

struct CpuSnapshot {
    std::map<pid_t, unsigned long long> ticks;
};

CpuSnapshot snapshot_cpu(const std::vector<ProcessInfo>& processes);

// Seconds of CPU time spent between two snapshots of the same group.
double cpu_seconds_between(const CpuSnapshot& before, const CpuSnapshot& after);

struct ProcessCpu {
    ProcessInfo process;
    double seconds = 0;
};

struct CpuUse {
    double seconds = 0;
    std::vector<ProcessCpu> processes;
};

// Sleeps for `interval` and returns the CPU time the process tree of `root` (see
// process_tree()) spent meanwhile, in all and by process, finding the tree again at the end.
CpuUse measure_cpu(pid_t root, pid_t adopter, std::chrono::milliseconds interval);

}  // namespace vessaro::bench
