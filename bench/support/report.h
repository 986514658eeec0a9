#pragma once

// The printed form shared by the benchmarks: rows of median, min and max beside each other,
// and where a group's memory goes.

#include <string>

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

}  // namespace vessaro::bench
