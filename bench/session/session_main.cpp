// The stored session with 300 tabs beside one with a single tab, in the running browser (one
// process, as the integration tests build it), interleaved round by round:
// - one save: the chrome's own session write after a restore, as the store handles it
//   (native), and the same text written from the chrome through the bridge (round trip);
// - restore: from the press on the restore pill to the strip painted with every tab (two
//   animation frames after the press, measured in the chrome page);
// - the memory of all the browser's processes 10 s after the restore (last round only).
//
//   vessaro-bench-session [--runs=N]

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/labels.h"
#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/loopback_server.h"
#include "support/memory_meter.h"
#include "support/process_tree.h"
#include "support/report.h"
#include "support/stats.h"

namespace vessaro::bench {
// The last round is found by comparing with this count, so with --runs=1 the first round measures
// memory too.
int g_runs = 5;
}  // namespace vessaro::bench

namespace vessaro::test {
namespace {

using Clock = std::chrono::steady_clock;

// The native handling time of every session write, by window.
struct SessionWrites {
    // Guards ms, which the command hook in main() appends to while the test reads it.
    std::mutex mutex;
    // Window label and milliseconds, in the order the writes finished; last_write_from() relies on
    // that order.
    std::vector<std::pair<std::string, double>> ms;
};

// One instance for the whole process, made on first use, through which the hook in main() hands
// its timings to the test.
SessionWrites& writes() {
    static SessionWrites instance;
    return instance;
}

// A count to compare against: one_round() takes it before the press and waits for it to rise.
size_t writes_from(const std::string& window) {
    std::lock_guard lock(writes().mutex);
    return static_cast<size_t>(
        std::count_if(writes().ms.begin(), writes().ms.end(),
                      [&](const auto& entry) { return entry.first == window; }));
}

// Searches from the newest entry back. Answers -1 when the window has written nothing, which
// one_round() rules out by waiting for a write first.
double last_write_from(const std::string& window) {
    std::lock_guard lock(writes().mutex);
    for (auto it = writes().ms.rbegin(); it != writes().ms.rend(); ++it) {
        if (it->first == window) {
            return it->second;
        }
    }
    return -1;
}

// Builds a stored session with the first tab active and no groups. Each tab has its own address
// and title: 300 tabs run from /page?0 to /page?299.
std::string session_text(const LoopbackServer& server, int tabs) {
    Json list = Json::array();
    for (int i = 0; i < tabs; ++i) {
        list.push_back({{"url", server.url("/page?" + std::to_string(i))},
                        {"title", "Page number " + std::to_string(i)},
                        {"favicon", server.url("/favicon.ico")}});
    }
    return to_json_text(
        Json({{"tabs", list}, {"groups", Json::array()}, {"activeIndex", 0}, {"savedAt", 1}}));
}

// Takes the labels before the command, since the new window is recognised by not being among them.
// An empty answer means that the command failed or no window was found.
std::string open_empty_window() {
    const auto before = browser().windows.window_labels();
    if (!invoke_from("main", "open_window", {{"url", ""}, {"title", nullptr}})) {
        return "";
    }
    return new_browser_window(before);
}

// What one side of the comparison gathers: a sample per completed round in each list, while the
// two memory figures stay 0 until the last round sets them.
struct Figures {
    std::vector<double> native_write_ms;
    std::vector<double> bridge_write_ms;
    std::vector<double> restore_ms;
    double unique_mib = 0;
    double pss_mib = 0;
};

// The steps depend on each other: the text stored first is what the new window's pill offers, and
// the press on the pill causes the save that is timed natively. A failed ASSERT leaves this
// function only, so the lists keep the samples taken up to then.
void one_round(const LoopbackServer& server, int tabs, Figures& figures, bool measure_memory) {
    // Wrapping this text in Json again below turns it into a quoted, escaped string literal, which
    // can stand inside the script. That write comes from "main", which the hook in main() skips,
    // so it is not among the native times.
    const std::string text = session_text(server, tabs);
    // The chrome → shell → chrome round trip of one write of this text.
    auto timed = call_async("main",
                            "const t0 = performance.now(); await "
                            "window.__VESSARO_SHELL__.invoke('store_set', {key: "
                            "'session', value: " +
                                to_json_text(Json(text)) + "}); return performance.now() - t0;");
    ASSERT_TRUE(timed && timed->is_number());
    figures.bridge_write_ms.push_back(timed->get<double>());

    const std::string window = open_empty_window();
    ASSERT_NE(window, "");
    // The pill appears only once the window's page has loaded and read the session, so it is
    // polled for; an eval that gives no answer counts as not yet.
    ASSERT_TRUE(wait_until([&] {
        auto pill = eval(window, "!!document.querySelector('.restore-pill-restore')");
        return pill && *pill == Json(true);
    }));
    // Taken before the press, so that a save the window made earlier cannot pass for the one that
    // follows the restore.
    const size_t saves_before = writes_from(window);
    // The press is a dispatched mousedown, with no click after it. A frame callback runs before
    // its frame is painted, so the second callback is the first point at which the frame after the
    // press has been through.
    auto restored = call_async(window, R"(
        const pill = document.querySelector('.restore-pill-restore');
        const t0 = performance.now();
        pill.dispatchEvent(new MouseEvent('mousedown', {bubbles: true, button: 0}));
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        const shown = document.querySelectorAll('.tab-strip [role=tab]').length;
        return [performance.now() - t0, shown];)",
                               60s);
    ASSERT_TRUE(restored && restored->is_array());
    // A wrong number of tabs fails the test but does not end the round, so its time is still
    // recorded.
    EXPECT_EQ((*restored)[1], tabs);
    figures.restore_ms.push_back((*restored)[0].get<double>());
    // The restored tabs are saved once, 400 ms after the change.
    ASSERT_TRUE(wait_until([&] { return writes_from(window) > saves_before; }));
    figures.native_write_ms.push_back(last_write_from(window));

    // Measured while the restored window is still open. The browser runs inside this process, so
    // the tree starts at this process itself.
    if (measure_memory) {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        auto memory = bench::measure_memory(bench::process_tree(getpid(), getpid()));
        ASSERT_TRUE(memory) << memory.error();
        figures.unique_mib = bench::to_mib(memory->unique_bytes);
        figures.pss_mib = bench::to_mib(memory->pss_sum_bytes);
    }
    // Waits until the window is really gone, or its tabs would weigh on the next measurement and
    // on the other side's memory figure.
    browser().windows.close_window(window);
    ASSERT_TRUE(wait_until([&] { return !browser().windows.has_window(window); }));
}

TEST(SessionBench, ThreeHundredTabsBesideOne) {
    LoopbackServer server;
    server.set_html("/page", "<!doctype html><title>Page</title><p>A page.");
    ASSERT_TRUE(wait_for_chrome("main"));
    // The two sides share the browser and the stored session, but each keeps its own figures.
    Figures one;
    Figures many;
    for (int round = 0; round < bench::g_runs; ++round) {
        // Both calls of the last round measure memory; with five runs that is round 4.
        const bool last = round + 1 == bench::g_runs;
        // The order turns each round, so that a burst of load elsewhere falls on both sides.
        if (round % 2 == 0) {
            // With five runs, rounds 0, 2 and 4 begin with the single tab, and rounds 1 and 3 with
            // the 300.
            one_round(server, 1, one, last);
            one_round(server, 300, many, last);
        } else {
            one_round(server, 300, many, last);
            one_round(server, 1, one, last);
        }
    }
    bench::print_header("stored session: 300 tabs vs 1 tab");
    bench::print_row("1 tab: session write, store (native)", bench::summarize(one.native_write_ms),
                     2, "ms");
    bench::print_row("300 tabs: session write, store (native)",
                     bench::summarize(many.native_write_ms), 2, "ms");
    bench::print_row("1 tab: session write, chrome round trip",
                     bench::summarize(one.bridge_write_ms), 2, "ms");
    bench::print_row("300 tabs: session write, chrome round trip",
                     bench::summarize(many.bridge_write_ms), 2, "ms");
    bench::print_row("1 tab: restore to the painted strip", bench::summarize(one.restore_ms), 1,
                     "ms");
    bench::print_row("300 tabs: restore to the painted strip", bench::summarize(many.restore_ms), 1,
                     "ms");
    // Memory has one sample per side, wrapped in a list so that it goes through the same summary
    // as the times.
    bench::print_row("1 tab: all processes 10 s later (unique)", bench::summarize({one.unique_mib}),
                     1, "MiB");
    bench::print_row("300 tabs: all processes 10 s later (unique)",
                     bench::summarize({many.unique_mib}), 1, "MiB");
    bench::print_row("1 tab: all processes 10 s later (PSS sum)", bench::summarize({one.pss_mib}),
                     1, "MiB");
    bench::print_row("300 tabs: all processes 10 s later (PSS sum)",
                     bench::summarize({many.pss_mib}), 1, "MiB");
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            // Skips the 7 characters of "--runs=". Text that is not a number reads as 0, and the
            // lower bound turns that, 0 and negative counts into 1, so at least one round runs.
            vessaro::bench::g_runs = std::max(1, std::atoi(argv[i] + 7));
        }
    }
    return vessaro::test::run_browser_tests(
        argc, argv, [](vessaro::shell::ApplicationSetup& setup) {
            // The handler already in place is copied before it is replaced, because the new one
            // still passes every command on to it.
            auto commands = setup.on_command;
            setup.on_command = [commands](vessaro::shell::Shell& shell,
                                          vessaro::shell::CommandRequest request,
                                          vessaro::shell::CommandReply reply) {
                // Worked out before the request is moved away. The object check must come before
                // value(), which throws on other JSON types. Writes by "main" are the benchmark's
                // own and are left out.
                const bool session_write =
                    request.name == "store_set" && request.args.is_object() &&
                    request.args.value("key", "") == "session" && request.caller != "main";
                // Copied now, since the request is moved into the handler before the label is
                // needed.
                const std::string caller = request.caller;
                const auto start = std::chrono::steady_clock::now();
                commands(shell, std::move(request), std::move(reply));
                if (session_write) {
                    const double ms = std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - start)
                                          .count();
                    // Locked only after the handler has returned, so neither the command nor its
                    // timing includes a wait for this mutex.
                    std::lock_guard lock(vessaro::test::writes().mutex);
                    vessaro::test::writes().ms.emplace_back(caller, ms);
                }
            };
        });
}
