#pragma once

// Memory of a group of processes, counting every physical page once. Summing each process's
// resident size counts shared libraries and shared memory once per process; proportional
// sizes split them but still leave out nothing and add nothing a machine would reclaim when
// the whole browser quits. The union of the physical frames the processes map is that figure.
// Reading frame numbers from /proc/PID/pagemap needs CAP_SYS_ADMIN (the benchmarks run as root).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/result.h"
#include "support/process_tree.h"

namespace vessaro::bench {

// What a mapping holds, for telling where the memory goes.
enum class PageKind { Anonymous, SharedMemory, File, Other };
inline constexpr int kPageKindCount = 4;
const char* page_kind_name(PageKind kind);

struct ProcessMemory {
    ProcessInfo process;
    // From /proc/PID/smaps.
    uint64_t rss_bytes = 0;
    uint64_t pss_bytes = 0;
    uint64_t swap_bytes = 0;
    // Frames that no other process of the group maps.
    uint64_t exclusive_bytes = 0;
};

struct GroupMemory {
    // The union of present physical frames, times the page size.
    uint64_t unique_bytes = 0;
    // Swapped-out pages, each swap slot counted once.
    uint64_t unique_swapped_bytes = 0;
    uint64_t unique_bytes_by_kind[kPageKindCount] = {};
    uint64_t rss_sum_bytes = 0;
    uint64_t pss_sum_bytes = 0;
    std::vector<ProcessMemory> processes;
    // Unique pages by what maps them: a file's path, a pseudo-path such as "[heap]", or
    // "[anonymous]"; each frame counts for the first mapping it was seen in.
    std::map<std::string, uint64_t> unique_bytes_by_mapping;
};

// Measures the processes as they are now. A process that exits meanwhile is left out; a
// frame number of zero for a present page means the caller lacks the privilege, which fails.
Result<GroupMemory> measure_memory(const std::vector<ProcessInfo>& processes);

inline double to_mib(uint64_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

}  // namespace vessaro::bench
