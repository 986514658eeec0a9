/*
 * Reduces repeated measurements to a few figures and pads text into table columns, keeping no
 * state between calls. `summarize` sorts its own copy, while `percentile` relies on the caller's
 * sorting.
 */
#include "support/stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vessaro::bench {

Summary summarize(std::vector<double> samples) {
    Summary summary;
    summary.count = samples.size();
    if (samples.empty()) {
        return summary;
    }
    std::sort(samples.begin(), samples.end());
    // For 4, 1, 3, 2 the middle index is 2 and the median is (2 + 3) / 2 = 2.5.
    const size_t middle = samples.size() / 2;
    summary.median =
        samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
    summary.min = samples.front();
    summary.max = samples.back();
    return summary;
}

double percentile(const std::vector<double>& sorted, double p) {
    // With 10 values and p = 95 the rank is ceil(9.5) = 10, so index 9.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(sorted.size()));
    const size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

std::string column(double value, int decimals, int width) {
    char text[64];
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
    return text;
}

std::string column(const std::string& text, int width) {
    const size_t length = text.size();
    return length >= static_cast<size_t>(width)
               ? text
               : std::string(static_cast<size_t>(width) - length, ' ') + text;
}

std::string label_column(const std::string& text, int width) {
    // Continuation bytes of UTF-8 sequences take no column of their own.
    const auto characters = static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // "é" is the bytes C3 A9; A9 masks to 80 and is skipped, leaving one character.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    return characters >= static_cast<size_t>(width)
               ? text
               : text + std::string(static_cast<size_t>(width) - characters, ' ');
}

}  // namespace vessaro::bench
