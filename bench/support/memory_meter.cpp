/*
 * Counts the physical memory of a group of processes by reading each one's smaps and pagemap under
 * /proc. The smaps pass yields the mappings and the per-process totals; the pagemap pass then
 * turns the pages of those mappings into frame numbers. One table keyed by frame number is shared
 * by all the processes, so a frame met again adds no bytes and can only change who owns it. The
 * unique and exclusive sizes are worked out from that table after the last process has been read.
 */
#include "support/memory_meter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace vessaro::bench {

namespace {

// Set when the page is in RAM. It is tested before the swap bit, and an entry with neither bit is
// ignored.
constexpr uint64_t kPresent = 1ULL << 63;
constexpr uint64_t kSwapped = 1ULL << 62;
// Bits 0–54 hold the frame number of a present page, or the swap type and offset.
constexpr uint64_t kFrameMask = (1ULL << 55) - 1;
// Pagemap entries read per system call.
constexpr size_t kBatch = 4096;

struct Mapping {
    uint64_t start = 0;
    uint64_t end = 0;
    PageKind kind = PageKind::Other;
    std::string path;
    uint64_t rss_kib = 0;
    uint64_t swap_kib = 0;
};

// The frame's kind as first seen, and which process maps it (-1: several do).
struct FrameUse {
    PageKind kind;
    int owner;
    // Index into the list of mapping names, which keeps a string out of every frame's entry.
    uint32_t mapping;
};

// The order of the tests matters: "[heap]" and "[stack" have to match before the general "[" test,
// which leaves the likes of "[vdso]" as Other. A path that ends in "(deleted)" counts as shared
// memory, whatever its directory.
PageKind kind_of(const std::string& path) {
    if (path.empty() || path == "[heap]" || path.starts_with("[stack") ||
        path.starts_with("[anon:")) {
        return PageKind::Anonymous;
    }
    if (path.starts_with("/memfd:") || path.starts_with("/dev/shm/") || path.starts_with("/SYSV") ||
        path.ends_with("(deleted)") || path.starts_with("/dev/")) {
        return PageKind::SharedMemory;
    }
    if (path.starts_with("[")) {
        return PageKind::Other;
    }
    return PageKind::File;
}

// A header such as "7f12a000-7f12b000 r-xp ..." has nothing but hexadecimal digits before its
// first dash. A detail line such as "Rss: 132 kB" fails because it has no dash.
bool is_mapping_header(const std::string& line) {
    const size_t dash = line.find('-');
    const size_t space = line.find(' ');
    return dash != std::string::npos && space != std::string::npos && dash < space &&
           line.find_first_not_of("0123456789abcdef") == dash;
}

// Reads the mappings and the totals of one process from its smaps file.
bool read_smaps(pid_t pid, std::vector<Mapping>& mappings, ProcessMemory& totals) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps");
    if (!file) {
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        if (is_mapping_header(line)) {
            Mapping mapping;
            char* end = nullptr;
            mapping.start = std::strtoull(line.c_str(), &end, 16);
            mapping.end = std::strtoull(end + 1, nullptr, 16);
            // Address range, permissions, offset, device, inode, then the path (which may
            // hold spaces) after the padding.
            size_t position = 0;
            // Each round steps over one field and the spaces after it, so five rounds land on the
            // path. A mapping without a path runs off the end and leaves npos.
            for (int field = 0; field < 5 && position != std::string::npos; ++field) {
                position = line.find(' ', position);
                if (position != std::string::npos) {
                    position = line.find_first_not_of(' ', position);
                }
            }
            mapping.path = position == std::string::npos ? "" : line.substr(position);
            mapping.kind = kind_of(mapping.path);
            mappings.push_back(mapping);
            continue;
        }
        if (mappings.empty()) {
            continue;
        }
        // strtoull skips the padding and stops at the unit: "Rss:     132 kB" with a key length of
        // 4 gives 132.
        const auto value_kib = [&line](size_t key_length) {
            return std::strtoull(line.c_str() + key_length, nullptr, 10);
        };
        // The colon is part of each key: it keeps lines such as "Pss_Dirty:" and "SwapPss:" out of
        // the sums.
        if (line.starts_with("Rss:")) {
            mappings.back().rss_kib = value_kib(4);
            totals.rss_bytes += mappings.back().rss_kib * 1024;
        } else if (line.starts_with("Pss:")) {
            totals.pss_bytes += value_kib(4) * 1024;
        } else if (line.starts_with("Swap:")) {
            mappings.back().swap_kib = value_kib(5);
            totals.swap_bytes += mappings.back().swap_kib * 1024;
        }
    }
    return true;
}

}  // namespace

const char* page_kind_name(PageKind kind) {
    switch (kind) {
        case PageKind::Anonymous:
            return "anonymous";
        case PageKind::SharedMemory:
            return "shared memory";
        case PageKind::File:
            return "file-backed";
        case PageKind::Other:
            break;
    }
    return "other";
}

Result<GroupMemory> measure_memory(const std::vector<ProcessInfo>& processes) {
    const auto page_size = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    GroupMemory group;
    std::unordered_map<uint64_t, FrameUse> frames;
    // Room for 262,144 frames, which is 1 GiB of 4 KiB pages, before the table has to rehash.
    frames.reserve(1 << 18);
    std::unordered_set<uint64_t> swap_slots;
    std::vector<uint64_t> entries(kBatch);
    std::vector<std::string> mapping_names;
    std::map<std::string, uint32_t> mapping_numbers;

    for (const ProcessInfo& process : processes) {
        ProcessMemory memory;
        memory.process = process;
        std::vector<Mapping> mappings;
        if (!read_smaps(process.pid, mappings, memory)) {
            continue;
        }
        // The place this process will take in the group. It stays right because nothing skips to
        // the next process once frames refer to this index.
        const int index = static_cast<int>(group.processes.size());
        const std::string pagemap_path = "/proc/" + std::to_string(process.pid) + "/pagemap";
        const int pagemap = open(pagemap_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (pagemap < 0) {
            continue;
        }
        for (const Mapping& mapping : mappings) {
            // Most of a web process's address space is reserved but never touched; smaps
            // already says which mappings have nothing resident or swapped.
            if (mapping.rss_kib == 0 && mapping.swap_kib == 0) {
                continue;
            }
            const std::string name = mapping.path.empty() ? "[anonymous]" : mapping.path;
            auto [number, added] =
                mapping_numbers.try_emplace(name, static_cast<uint32_t>(mapping_names.size()));
            if (added) {
                mapping_names.push_back(name);
            }
            for (uint64_t page = mapping.start / page_size; page < mapping.end / page_size;) {
                const size_t count =
                    static_cast<size_t>(std::min<uint64_t>(kBatch, mapping.end / page_size - page));
                // The pagemap has one 8-byte entry per virtual page. With 4 KiB pages, address
                // 0x7000 is page 7, whose entry is at offset 56.
                const ssize_t read = pread(pagemap, entries.data(), count * sizeof(uint64_t),
                                           static_cast<off_t>(page * sizeof(uint64_t)));
                if (read <= 0) {
                    break;
                }
                const size_t got = static_cast<size_t>(read) / sizeof(uint64_t);
                for (size_t i = 0; i < got; ++i) {
                    const uint64_t entry = entries[i];
                    if ((entry & kPresent) != 0) {
                        const uint64_t frame = entry & kFrameMask;
                        if (frame == 0) {
                            close(pagemap);
                            return Error{"frame numbers are hidden: run the benchmark as root"};
                        }
                        auto [use, inserted] = frames.try_emplace(
                            frame, FrameUse{mapping.kind, index, number->second});
                        // A process that maps the same frame twice stays its owner. Only a second
                        // process makes the frame shared, and -1 is never undone.
                        if (!inserted && use->second.owner != index) {
                            use->second.owner = -1;
                        }
                    } else if ((entry & kSwapped) != 0) {
                        swap_slots.insert(entry & kFrameMask);
                    }
                }
                page += got;
            }
        }
        close(pagemap);
        group.rss_sum_bytes += memory.rss_bytes;
        group.pss_sum_bytes += memory.pss_bytes;
        group.processes.push_back(std::move(memory));
    }

    // Each frame is visited once, so the sizes by kind and the sizes by mapping both add up to
    // unique_bytes.
    for (const auto& [frame, use] : frames) {
        group.unique_bytes += page_size;
        group.unique_bytes_by_kind[static_cast<int>(use.kind)] += page_size;
        group.unique_bytes_by_mapping[mapping_names[use.mapping]] += page_size;
        if (use.owner >= 0) {
            group.processes[static_cast<size_t>(use.owner)].exclusive_bytes += page_size;
        }
    }
    group.unique_swapped_bytes = swap_slots.size() * page_size;
    return group;
}

}  // namespace vessaro::bench
