#pragma once

// The printed form shared by the benchmarks: rows of median, min and max beside each other,
// and where a group's memory goes.

#include <map>
#include <string>
#include <vector>

#include "support/memory_meter.h"
#include "support/stats.h"

namespace vessaro::bench {

inline constexpr int kLabelWidth = 48;

// The heading over rows of print_row(): `title` and the column names.
void print_header(const std::string& title);
void print_row(const std::string& label, const Summary& summary, int decimals,
               const std::string& unit);

// The group's unique pages by kind, then each process's RSS, PSS and the pages no other
// process of the group maps.
void print_breakdown(const std::string& name, const GroupMemory& memory);

// print_breakdown() for each target (anything with a `name`) that has samples, of its sample
// whose `memory(sample)` has the median unique size.
template <typename Targets, typename Sample, typename Memory>
void print_median_breakdowns(const Targets& targets,
                             const std::map<std::string, std::vector<Sample>>& samples,
                             Memory memory) {
    for (const auto& target : targets) {
        const auto found = samples.find(target.name);
        if (found == samples.end() || found->second.empty()) {
            continue;
        }
        const Sample& median = median_sample(
            found->second, [&memory](const Sample& s) { return memory(s).unique_bytes; });
        print_breakdown(target.name, memory(median));
    }
}

}  // namespace vessaro::bench
