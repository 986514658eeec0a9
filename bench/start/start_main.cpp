// A new window's start page, in the running browser (one process, as the integration tests
// build it): from the request to open the window to the first animation frame of its chrome
// page once the start page (`.start`) is in it, with the account service configured (the
// loopback stand-in, signed out) and without one, interleaved round by round with the order
// turned each round.
//
// Then the memory of the browser's own processes (this one, which runs the windows, and the
// engine's processes with their sandbox helpers; not the service stand-in) with the main window
// alone and with two more windows on their start pages, a few seconds after each change.
//
// The start page is looked for by polling the new window's page as fast as the bridge
// answers (a round trip of a millisecond or two), so each figure may hold up to one poll more
// than the page took, or 200 ms more when a poll went to the window's first, empty document
// and was lost with it.
//
//   vessaro-bench-start [--runs=N]

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/config.h"
#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/memory_meter.h"
#include "support/process_tree.h"
#include "support/report.h"
#include "support/service_standin.h"
#include "support/stats.h"

namespace vessaro::bench {
int g_runs = 7;
}  // namespace vessaro::bench

namespace vessaro::test {
namespace {

Config& with_account() {
    static Config config;
    return config;
}

// Sets the configuration the next window's chrome is given, on the main thread that reads it.
void use_config(const Config& config) {
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    browser().threads.post_to_main([config, done] {
        set_config(config);
        done->set_value();
    });
    ASSERT_EQ(future.wait_for(15s), std::future_status::ready);
}

double epoch_ms() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Opens a new browser window and answers its label.
std::string open_window() {
    const auto before = browser().windows.window_labels();
    EXPECT_TRUE(invoke_from("main", "open_window", {{"url", ""}, {"title", nullptr}}));
    const std::string window = new_browser_window(before);
    EXPECT_FALSE(window.empty());
    return window;
}

// Waits until the window's chrome shows its start page.
bool start_page_shown(const std::string& window) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        // A question asked of the window's first, empty document may go unanswered when its
        // page replaces it, so each waits only a moment.
        auto start = eval(window, "!!document.querySelector('.start')", 200ms);
        if (start && *start == Json(true)) {
            return true;
        }
    }
    return false;
}

// Opens a window and answers the milliseconds to the first frame with its start page.
double open_to_start_drawn(const Config& config) {
    use_config(config);
    const double opened = epoch_ms();
    const std::string window = open_window();
    EXPECT_TRUE(start_page_shown(window));
    auto frame = call_async(window,
                            "await new Promise((resolve) => requestAnimationFrame(resolve)); "
                            "return performance.timeOrigin + performance.now();",
                            10s);
    EXPECT_TRUE(frame && frame->is_number());
    const double ms = frame && frame->is_number() ? frame->get<double>() - opened : -1;
    browser().windows.close_window(window);
    EXPECT_TRUE(wait_until([&] { return !browser().windows.has_window(window); }));
    return ms;
}

double footprint_mib() {
    std::vector<bench::ProcessInfo> own;
    for (const auto& process : bench::process_tree(getpid(), getpid())) {
        if (process.pid == getpid() || process.name.starts_with("WebKit") ||
            process.name == "bwrap" || process.name == "xdg-dbus-proxy") {
            own.push_back(process);
        }
    }
    auto memory = bench::measure_memory(own);
    EXPECT_TRUE(memory) << (memory ? "" : memory.error());
    return memory ? bench::to_mib(memory->unique_bytes) : -1;
}

void settle() {
    std::this_thread::sleep_for(3s);
}

TEST(StartBench, WindowOpenToStartPageDrawn) {
    ASSERT_TRUE(wait_for_chrome("main"));
    const Config without = Config{};
    std::vector<double> configured;
    std::vector<double> bare;
    // One of each first, not counted: the engine's caches warm up.
    open_to_start_drawn(with_account());
    open_to_start_drawn(without);
    for (int round = 0; round < bench::g_runs; ++round) {
        if (round % 2 == 0) {
            configured.push_back(open_to_start_drawn(with_account()));
            bare.push_back(open_to_start_drawn(without));
        } else {
            bare.push_back(open_to_start_drawn(without));
            configured.push_back(open_to_start_drawn(with_account()));
        }
    }
    bench::print_header("new window: open → start page drawn");
    bench::print_row("account service configured (stand-in)", bench::summarize(configured), 1,
                     "ms");
    bench::print_row("no account service", bench::summarize(bare), 1, "ms");

    std::vector<double> alone;
    std::vector<double> with_two;
    std::vector<double> each;
    for (int round = 0; round < std::max(1, bench::g_runs / 3); ++round) {
        settle();
        alone.push_back(footprint_mib());
        std::vector<std::string> opened;
        for (int i = 0; i < 2; ++i) {
            opened.push_back(open_window());
            EXPECT_TRUE(start_page_shown(opened.back()));
        }
        settle();
        with_two.push_back(footprint_mib());
        each.push_back((with_two.back() - alone.back()) / 2);
        for (const auto& window : opened) {
            browser().windows.close_window(window);
            EXPECT_TRUE(wait_until([&] { return !browser().windows.has_window(window); }));
        }
    }
    bench::print_header("footprint (each physical page once)");
    bench::print_row("main window alone", bench::summarize(alone), 1, "MiB");
    bench::print_row("main window and two new windows", bench::summarize(with_two), 1, "MiB");
    bench::print_row("each new window", bench::summarize(each), 1, "MiB");
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            vessaro::bench::g_runs = std::max(1, std::atoi(argv[i] + 7));
        }
    }
    const std::string service = vessaro::test::start_service_standin();
    if (service.empty()) {
        return 1;
    }
    vessaro::test::with_account() = vessaro::development_config(
        static_cast<uint16_t>(std::stoi(service.substr(service.rfind(':') + 1))));
    vessaro::set_config(vessaro::test::with_account());
    const int status = vessaro::test::run_browser_tests(argc, argv);
    vessaro::test::stop_service_standin();
    return status;
}
