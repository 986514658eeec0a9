#pragma once

// Summaries of repeated measurements. The machine the benchmarks run on is shared, so every
// figure is printed as a median with its spread rather than as a single sample.

#include <algorithm>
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

// The summary of the figure `pick` reads from each sample.
template <typename Sample, typename Pick>
Summary summarize_by(const std::vector<Sample>& samples, Pick pick) {
    std::vector<double> values;
    for (const Sample& sample : samples) {
        values.push_back(static_cast<double>(pick(sample)));
    }
    return summarize(std::move(values));
}

// The sample whose figure `key` is the median (the upper middle one for an even count);
// `samples` must not be empty.
template <typename Sample, typename Key>
const Sample& median_sample(const std::vector<Sample>& samples, Key key) {
    std::vector<const Sample*> sorted;
    for (const Sample& sample : samples) {
        sorted.push_back(&sample);
    }
    std::sort(sorted.begin(), sorted.end(),
              [&key](const Sample* a, const Sample* b) { return key(*a) < key(*b); });
    return *sorted[sorted.size() / 2];
}

// The nearest-rank percentile (0 < p ≤ 100) of `sorted`, which must be sorted and non-empty.
double percentile(const std::vector<double>& sorted, double p);

// Fixed-width text for tables: `value` with `decimals` digits after the point, right-aligned in
// `width` characters.
std::string column(double value, int decimals, int width);
std::string column(const std::string& text, int width);
// Left-aligned text padded to `width` characters (counting UTF-8 characters, not bytes).
std::string label_column(const std::string& text, int width);

}  // namespace vessaro::bench
