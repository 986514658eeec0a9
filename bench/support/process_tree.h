#pragma once

// The processes that make up one running browser: the process we started and everything it
// spawned, found through /proc.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vessaro::bench {

struct ProcessInfo {
    pid_t pid = 0;
    pid_t ppid = 0;
    pid_t session = 0;
    // The program's file name (from its command line), e.g. "WebKitWebProcess".
    std::string name;
    // CPU time spent in user and kernel mode, in clock ticks, threads included.
    uint64_t user_ticks = 0;
    uint64_t system_ticks = 0;
};

std::optional<ProcessInfo> read_process(pid_t pid);
std::vector<ProcessInfo> list_processes();

// The process `root` and every process that belongs to it: its descendants, the processes in
// its session (the benchmarks start each program as a session leader, so a helper that was
// reparented still shows up there) and processes adopted by `adopter` — the benchmark itself,
// which registers as a subreaper — with their descendants. `root` comes first.
std::vector<ProcessInfo> process_tree(pid_t root, pid_t adopter);

}  // namespace vessaro::bench
