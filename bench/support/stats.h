#pragma once

// Summaries of repeated measurements. The machine the benchmarks run on is shared, so every
// figure is printed as a median with its spread rather than as a single sample.

#include <cstddef>
#include <string>
#include <vector>

namespace vessaro::bench {

struct Summary {
    size_t count = 0;
    double median = 0;
    double min = 0;
    double max = 0;
};

Summary summarize(std::vector<double> samples);

// The nearest-rank percentile (0 < p ≤ 100) of `sorted`, which must be sorted and non-empty.
double percentile(const std::vector<double>& sorted, double p);

// Fixed-width text for tables: `value` with `decimals` digits after the point, right-aligned in
// `width` characters.
std::string column(double value, int decimals, int width);
std::string column(const std::string& text, int width);
// Left-aligned text padded to `width` characters (counting UTF-8 characters, not bytes).
std::string label_column(const std::string& text, int width);

}  // namespace vessaro::bench
