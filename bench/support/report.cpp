/*
 * Prints the benchmarks' results to standard output as fixed-width text. print_header() and
 * print_row() use matching column widths so that the figures line up under their headings, while
 * print_breakdown() shows one memory measurement by page kind, by mapping and by process.
 */
#include "support/report.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace vessaro::bench {

namespace {

constexpr size_t kShownMappings = 10;

}  // namespace

void print_header(const std::string& title) {
    // Rows are indented by two spaces, so the title gets two more columns than a row's label.
    std::printf("%s%10s%10s%10s\n", label_column(title, kLabelWidth + 2).c_str(), "median", "min",
                "max");
}

void print_row(const std::string& label, const Summary& summary, int decimals,
               const std::string& unit) {
    std::printf("  %s%s%s%s %s\n", label_column(label, kLabelWidth).c_str(),
                column(summary.median, decimals, 10).c_str(),
                column(summary.min, decimals, 10).c_str(),
                column(summary.max, decimals, 10).c_str(), unit.c_str());
}

void print_breakdown(const std::string& name, const GroupMemory& memory) {
    std::printf("  %s: %.1f MiB unique (", name.c_str(), to_mib(memory.unique_bytes));
    for (int kind = 0; kind < kPageKindCount; ++kind) {
        std::printf("%s%s %.1f", kind == 0 ? "" : ", ", page_kind_name(static_cast<PageKind>(kind)),
                    to_mib(memory.unique_bytes_by_kind[kind]));
    }
    std::printf(")\n");
    // The size comes first in the pair so that sorting compares sizes; a tie falls back to the
    // name.
    std::vector<std::pair<uint64_t, std::string>> mappings;
    for (const auto& [mapping, bytes] : memory.unique_bytes_by_mapping) {
        mappings.emplace_back(bytes, mapping);
    }
    // Sorting through reverse iterators puts the largest mapping first.
    std::sort(mappings.rbegin(), mappings.rend());
    std::printf("    largest mappings:");
    for (size_t i = 0; i < std::min<size_t>(kShownMappings, mappings.size()); ++i) {
        const std::string& path = mappings[i].second;
        // "/usr/lib/libc.so.6" is shown as "libc.so.6"; a name without a slash, such as "[heap]",
        // is shown whole.
        const size_t slash = path.rfind('/');
        std::printf("%s %s %.1f", i == 0 ? "" : ",",
                    (slash == std::string::npos ? path : path.substr(slash + 1)).c_str(),
                    to_mib(mappings[i].first));
    }
    std::printf(" MiB\n");
    // The widths here have to match those of the rows printed in the loop below.
    std::printf("    %-28s %8s %9s %9s %14s\n", "process", "pid", "RSS MiB", "PSS MiB",
                "only-here MiB");
    for (const ProcessMemory& process : memory.processes) {
        std::printf("    %-28s %8d %9.1f %9.1f %14.1f\n", process.process.name.c_str(),
                    process.process.pid, to_mib(process.rss_bytes), to_mib(process.pss_bytes),
                    to_mib(process.exclusive_bytes));
    }
}

}  // namespace vessaro::bench
