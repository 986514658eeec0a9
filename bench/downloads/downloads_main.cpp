// Downloads: what checking and saving a finished download costs, by the size of the file,
// beside a 1 KiB file measured in the same run (interleaved), and a large download end to end
// in the running browser beside a small one.
//
// 1. Check and move: a staged file of 1 KiB, 64 MiB or 4 GiB (sparse) goes through the checks
//    and the move into a Downloads folder on the same volume, as after the engine finished it.
//    Time and the growth of this process's peak resident memory (reset before each run by
//    writing 5 to /proc/self/clear_refs) stay flat: only the first 512 bytes are read and the
//    file is renamed. Hashing for the scan service reads the whole file and is printed apart.
// 2. End to end: a 512 MiB and a 1 KiB download from the loopback server, from the request to
//    the saved file, with the browser process's peak memory growth.
//
//   vessaro-bench-downloads [--runs=5]

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "downloads/finished_download.h"
#include "downloads/scan_service.h"
#include "support/report.h"
#include "support/stats.h"
#include "support/temp_dir.h"

#ifdef VESSARO_BENCH_WITH_BROWSER
#include <gtest/gtest.h>

#include "support/browser_harness.h"
#include "support/loopback_server.h"
#include "support/tab_driving.h"
#endif

namespace vessaro::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int g_runs = 5;

// This process's peak resident memory (VmHWM), in KiB, and its current one (VmRSS).
long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) {
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
        }
    }
    return -1;
}

// Resets the peak to the current resident memory; false where the kernel does not allow it.
bool reset_peak() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    return static_cast<bool>(refs);
}

// Runs `work` and answers its time in milliseconds and the peak memory growth in KiB.
std::pair<double, double> measure(const std::function<void()>& work) {
    const bool reset = reset_peak();
    const long before = status_kib("VmRSS:");
    const auto start = Clock::now();
    work();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const long peak = status_kib("VmHWM:");
    return {ms, reset ? static_cast<double>(peak - before) : -1};
}

void make_staged(const fs::path& path, uint64_t size, bool sparse) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (sparse) {
        (void)::ftruncate(fd, static_cast<off_t>(size));
    } else {
        std::vector<char> chunk(1 << 20, 'x');
        for (uint64_t left = size; left > 0;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
            (void)::write(fd, chunk.data(), n);
            left -= n;
        }
    }
    ::close(fd);
}

struct Size {
    const char* label;
    uint64_t bytes;
    bool sparse;
};

void check_and_move() {
    test::TempDir dir("bench-downloads");
    const fs::path staging = dir / "downloads-quarantine";
    const fs::path folder = dir / "Downloads";
    fs::create_directories(staging);
    auto ops = downloads::make_posix_file_ops();
    const Size baseline{"1 KiB", 1024, false};
    const Size sizes[] = {{"64 MiB", 64ull << 20, false}, {"4 GiB (sparse)", 4ull << 30, true}};

    const auto run = [&](const Size& size, int round) {
        const std::string name = "1-" + std::to_string(round) + "-file.bin";
        make_staged(staging / name, size.bytes, size.sparse);
        const downloads::PendingDownload download{
            (staging / name).string(), "file.bin", name, "t1", "main", false};
        const auto figures = measure([&] {
            (void)downloads::handle_finished_download(download, {*ops, folder, {}});
        });
        fs::remove_all(folder);
        return figures;
    };
    for (const Size& size : sizes) {
        std::vector<double> base_ms, base_kib, ms, kib;
        for (int round = 0; round < g_runs; ++round) {
            // Interleaved, the order swapping every round.
            const bool base_first = round % 2 == 0;
            if (base_first) {
                auto [t, m] = run(baseline, round);
                base_ms.push_back(t);
                base_kib.push_back(m);
            }
            auto [t, m] = run(size, round);
            ms.push_back(t);
            kib.push_back(m);
            if (!base_first) {
                auto [bt, bm] = run(baseline, round);
                base_ms.push_back(bt);
                base_kib.push_back(bm);
            }
        }
        print_header(std::string("check and move, same volume: ") + size.label + " vs 1 KiB");
        print_row("1 KiB: time", summarize(base_ms), 3, "ms");
        print_row(std::string(size.label) + ": time", summarize(ms), 3, "ms");
        print_row("1 KiB: peak RSS growth", summarize(base_kib), 0, "KiB");
        print_row(std::string(size.label) + ": peak RSS growth", summarize(kib), 0, "KiB");
    }

    print_header("hashing for the scan service (reads the whole file)");
    for (const Size& size : {baseline, sizes[0], sizes[1]}) {
        const fs::path path = staging / "hash.bin";
        make_staged(path, size.bytes, size.sparse);
        std::vector<double> ms, kib;
        for (int round = 0; round < (size.bytes > (1ull << 30) ? 1 : g_runs); ++round) {
            auto [t, m] = measure([&] { (void)downloads::digest_file(*ops, path.string()); });
            ms.push_back(t);
            kib.push_back(m);
        }
        print_row(std::string(size.label) + ": time", summarize(ms), 1, "ms");
        print_row(std::string(size.label) + ": peak RSS growth", summarize(kib), 0, "KiB");
        fs::remove(path);
    }
}

}  // namespace
}  // namespace vessaro::bench

#ifdef VESSARO_BENCH_WITH_BROWSER
namespace vessaro::test {
namespace {

namespace fs = std::filesystem;

// A download end to end in the running browser: from the tab's request to the last event,
// with the growth of this (the browser's UI) process's peak memory.
TEST(DownloadBench, LargeBesideSmall) {
    LoopbackServer server;
    LoopbackServer::Response big{200,
                                 "application/octet-stream",
                                 "",
                                 {{"Content-Disposition", "attachment; filename=\"big.bin\""}}};
    big.generated_bytes = 512ull << 20;
    server.set("/big", big);
    server.set("/small", {200,
                          "application/octet-stream",
                          std::string(1024, 's'),
                          {{"Content-Disposition", "attachment; filename=\"small.bin\""}}});
    server.set_html("/page", "<title>p</title>");
    collect_events("main");
    ASSERT_TRUE(create_tab("b1", server.url("/page")));
    ASSERT_TRUE(loaded("b1", "/page"));
    const fs::path downloads = fs::path(std::getenv("HOME")) / "Downloads";
    size_t ended = 0;
    const auto download = [&](const std::string& path) {
        const size_t want = ++ended;
        return bench::measure([&] {
            in_tab("b1", "location.href = " + to_json_text(Json(server.url(path))) + ", true");
            wait_until(
                [&] {
                    size_t done = 0;
                    for (const auto& e : events("main", "tab://download")) {
                        done += e["phase"] != "started" ? 1 : 0;
                    }
                    return done >= want;
                },
                120s);
        });
    };
    std::vector<double> small_ms, small_kib, big_ms, big_kib;
    for (int round = 0; round < bench::g_runs; ++round) {
        auto [st, sm] = download("/small");
        auto [bt, bm] = download("/big");
        small_ms.push_back(st);
        small_kib.push_back(sm);
        big_ms.push_back(bt);
        big_kib.push_back(bm);
        EXPECT_EQ(fs::file_size(downloads / "big.bin"), 512ull << 20);
        fs::remove_all(downloads);
    }
    bench::print_header("download end to end, loopback: 512 MiB vs 1 KiB");
    bench::print_row("1 KiB: time", bench::summarize(small_ms), 1, "ms");
    bench::print_row("512 MiB: time", bench::summarize(big_ms), 1, "ms");
    bench::print_row("1 KiB: UI process peak RSS growth", bench::summarize(small_kib), 0, "KiB");
    bench::print_row("512 MiB: UI process peak RSS growth", bench::summarize(big_kib), 0, "KiB");
    close("b1");
}

}  // namespace
}  // namespace vessaro::test
#endif

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            vessaro::bench::g_runs = std::max(1, std::atoi(argv[i] + 7));
        }
    }
    vessaro::bench::check_and_move();
#ifdef VESSARO_BENCH_WITH_BROWSER
    return vessaro::test::run_browser_tests(argc, argv);
#else
    std::printf("(the end-to-end part needs a build with tests)\n");
    return 0;
#endif
}
