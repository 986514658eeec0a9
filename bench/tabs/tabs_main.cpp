// Tabs of static pages beside the floor (a bare GTK window holding one web view per page, all
// in one shared web context), measured in the same run: the memory of all processes with one
// tab and with ten, and the CPU time all processes spend while the ten tabs sit idle. The
// pages come from a loopback server: a title, a declared favicon, no script.
//
// The browser opens its tabs the way a page's link to a new window does (the chrome's
// "tab://open-new" event), so the chrome's own tab logic creates, shows and parks them.
// Launches of the browser and the floor alternate, the order swapping every round.
//
// With --animated the pages redraw a canvas on every animation frame instead, and the CPU time
// is also measured over --idle seconds with the first tab alone: the ratio of the two says what
// the tabs out of sight cost.
//
//   vessaro-bench-tabs [--runs=5] [--tabs=10] [--settle=20] [--idle=30] [--gpu=never]
//                      [--animated]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/cpu_meter.h"
#include "support/launcher.h"
#include "support/memory_meter.h"
#include "support/options.h"
#include "support/process_tree.h"
#include "support/report.h"
#include "support/static_pages.h"
#include "support/stats.h"

namespace vessaro::bench {

namespace {

using namespace std::chrono_literals;

// Applies separately to each of the two start lines that `measure_launch` waits for.
constexpr auto kStartTimeout = 90s;
// Covers a whole `wait_for_pages` call, however many pages it waits for.
constexpr auto kPageTimeout = 90s;

struct Options {
    int runs = 5;
    int tabs = 10;
    // Long enough for the browser's page poller to find the static pages settled (its first
    // rounds run every 0.7 s), so that the idle figures measure idleness.
    double settle_seconds = 20;
    double idle_seconds = 30;
    std::vector<std::string> gpu_policies = {"never"};
    bool animated = false;
};

struct Target {
    // Also the key under which `run` collects the samples, so two targets must not share a name.
    std::string name;
    std::vector<std::string> argv;
    // Whether the program shows a chrome page of its own before any tab.
    bool has_chrome = false;
};

// The figures of one launch stay together so that differences and ratios between one tab and all
// tabs are taken within a launch, before any median.
struct Sample {
    GroupMemory one_tab;
    // Measured with animated pages only.
    CpuUse one_tab_cpu;
    GroupMemory all_tabs;
    // Covers the settling time right after the last page loaded; the memory of all tabs is read
    // when this window ends, and the idle window follows.
    CpuUse settling_cpu;
    CpuUse idle_cpu;
};

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with("--runs=")) {
            options.runs = std::atoi(argument.c_str() + 7);
        } else if (argument.starts_with("--tabs=")) {
            options.tabs = std::atoi(argument.c_str() + 7);
        } else if (argument.starts_with("--settle=")) {
            options.settle_seconds = std::atof(argument.c_str() + 9);
        } else if (argument.starts_with("--idle=")) {
            options.idle_seconds = std::atof(argument.c_str() + 7);
        } else if (argument.starts_with("--gpu=")) {
            options.gpu_policies = split_list(argument.substr(6));
        } else if (argument == "--animated") {
            options.animated = true;
        } else {
            return false;
        }
    }
    // At least two tabs are needed because the growth per tab is divided by `tabs - 1`, and the
    // idle time must be positive because CPU shares are divided by it. Text that is not a number
    // becomes 0 in `atoi`, so a run or tab count of that kind is refused here too.
    return options.runs > 0 && options.tabs >= 2 && options.settle_seconds >= 0 &&
           options.idle_seconds > 0 && are_gpu_policies(options.gpu_policies);
}

void sleep_seconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Waits until every page of `urls` has reported a finished load.
bool wait_for_pages(LaunchedProgram& program, std::set<std::string> urls) {
    // One deadline is fixed before the loop, so each reported page shortens the time left for the
    // others instead of restarting the timeout.
    const auto deadline = std::chrono::steady_clock::now() + kPageTimeout;
    while (!urls.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Clamped to zero because the deadline may pass between two reports, which would make the
        // remaining time negative.
        auto url = program.wait_for("page-loaded ", std::max(left, 0ms));
        if (!url) {
            return false;
        }
        // Erasing a URL that is not in the set does nothing, so a repeated report or one for
        // another page neither counts as progress nor fails the wait.
        urls.erase(*url);
    }
    return true;
}

// Takes one launch through its fixed sequence: start, first tab, settle, memory, then the
// remaining tabs, settle, memory, idle. With the default options the fixed waits alone add up to 5
// + 20 + 20 + 30 = 75 seconds, and the animated mode adds another 30. Any failure on the way
// discards the whole sample, so a partly filled one never reaches the tables.
Result<Sample> measure_launch(const Target& target, const Options& options,
                              const test::LoopbackServer& pages) {
    auto launched = LaunchedProgram::start(target.argv);
    if (!launched) {
        return Error{launched.error()};
    }
    LaunchedProgram& program = **launched;
    // Stops the program before building the error, so that a failed launch does not keep running
    // beside the next one and add to the load on the machine.
    const auto failed = [&program, &target](const std::string& what) -> Result<Sample> {
        program.stop(2s);
        return Error{target.name + ": " + what + "; its output ends with:\n" + program.log_tail()};
    };
    // A program with a chrome page must report that page as loaded too; for the floor the second
    // wait is skipped, since `has_chrome` is false.
    if (!program.wait_for("main ", kStartTimeout) ||
        (target.has_chrome && !program.wait_for("loaded ", kStartTimeout))) {
        return failed("it did not start");
    }
    // Capped at 5 seconds: a settle time of 20 waits 5 here, a settle time of 2 waits 2.
    sleep_seconds(std::min(options.settle_seconds, 5.0));

    Sample sample;
    // Must follow the same option that `run` uses to choose which pages to register, or the URLs
    // opened here would have no page behind them.
    const auto page_path = options.animated ? animated_page_path : static_page_path;
    const auto idle = std::chrono::milliseconds(static_cast<long>(options.idle_seconds * 1000));
    const std::string first = pages.url(page_path(1));
    program.send_line("open " + first);
    if (!wait_for_pages(program, {first})) {
        return failed("the first tab did not load");
    }
    // The first tab gets the same settling time before its memory reading as the full set gets
    // later, which keeps the two readings comparable.
    sleep_seconds(options.settle_seconds);
    auto one = measure_memory(process_tree(program.pid(), getpid()));
    if (!one) {
        return failed(one.error());
    }
    sample.one_tab = std::move(*one);
    // Has to happen before the other tabs are opened, since it is the baseline that the ratio for
    // all tabs is divided by.
    if (options.animated) {
        sample.one_tab_cpu = measure_cpu(program.pid(), getpid(), idle);
    }

    // The open requests go out one after another without waiting for each page, so the tabs load
    // concurrently. With ten tabs this sends nine lines, for pages 2 to 10, and then waits for the
    // whole set.
    std::set<std::string> rest;
    for (int number = 2; number <= options.tabs; ++number) {
        const std::string url = pages.url(page_path(number));
        program.send_line("open " + url);
        rest.insert(url);
    }
    if (!wait_for_pages(program, rest)) {
        return failed("not every tab loaded");
    }
    // Measuring over the settling time takes the place of the plain sleep used after the first
    // tab.
    sample.settling_cpu =
        measure_cpu(program.pid(), getpid(),
                    std::chrono::milliseconds(static_cast<long>(options.settle_seconds * 1000)));
    auto all = measure_memory(process_tree(program.pid(), getpid()));
    if (!all) {
        return failed(all.error());
    }
    sample.all_tabs = std::move(*all);
    // Starts only after the memory reading, so the settling time is over and the work of taking
    // that reading falls outside the window.
    sample.idle_cpu = measure_cpu(program.pid(), getpid(), idle);
    program.stop();
    return sample;
}

// Which processes spent the CPU time of one window (the launch with the median total).
template <typename Pick>
void print_cpu_breakdown(const std::string& window, const std::vector<Target>& targets,
                         std::map<std::string, std::vector<Sample>>& samples, Pick pick) {
    std::printf("\n Where the %s CPU time goes (the launch with the median total), seconds:\n",
                window.c_str());
    for (const Target& target : targets) {
        // Indexing adds an empty list for a target whose launches all failed, which is why the map
        // is passed as non-const. Such a target is skipped, because `median_sample` needs at least
        // one sample.
        const auto& runs = samples[target.name];
        if (runs.empty()) {
            continue;
        }
        // This is one real launch, so the processes listed belong to the total printed. For an
        // even number of runs it can differ from the table's median: totals of 1, 2, 3 and 4
        // seconds select the launch with 3, while the table shows 2.5.
        const CpuUse& use =
            pick(median_sample(runs, [&pick](const Sample& s) { return pick(s).seconds; }));
        std::printf("  %s: %.2f:", target.name.c_str(), use.seconds);
        for (const ProcessCpu& process : use.processes) {
            if (process.seconds > 0) {
                std::printf(" %s[%d] %.2f", process.process.name.c_str(), process.process.pid,
                            process.seconds);
            }
        }
        std::printf("\n");
    }
}

int run(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: vessaro-bench-tabs [--runs=N] [--tabs=N≥2] [--settle=SECONDS] "
                     "[--idle=SECONDS] [--gpu=never,always] [--animated]\n");
        return 2;
    }
    // Done before the server is created and before the first launch, so it is already in effect
    // for every program started below.
    become_subreaper();
    // The engine may keep the pages and the icon, as it would any site's.
    test::LoopbackServer pages(test::LoopbackServer::Caching::Allowed);
    if (!pages.is_listening()) {
        std::fprintf(stderr, "the loopback page server cannot listen\n");
        return 1;
    }
    // Registers as many pages as there are tabs, before any program starts, so each URL that
    // `measure_launch` opens has a response.
    if (options.animated) {
        serve_animated_pages(pages, options.tabs);
    } else {
        serve_static_pages(pages, options.tabs);
    }
    // The link resolves to the running executable, so the two programs are looked up beside it,
    // whatever the working directory is.
    const std::filesystem::path here =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string probe = (here / "vessaro-bench-probe").string();
    const std::string floor = (here / "vessaro-bench-floor").string();
    const std::string tabs = std::to_string(options.tabs);

    std::printf(
        "Tabs: %d runs of each program per GPU policy, interleaved; %s from a loopback server; "
        "memory sampled %.0f s after the pages loaded (CPU time measured meanwhile), then CPU "
        "time over %.0f s of idleness%s.\n",
        options.runs,
        options.animated ? "animated pages (a canvas redrawn every frame)"
                         : "static pages (title, favicon, no script)",
        options.settle_seconds, options.idle_seconds,
        options.animated ? " (with the first tab alone too)" : "");
    std::printf(
        "Floor: a bare GtkWindow holding one WebKitWebView per page, all in one web "
        "context, the newest shown and the others parked off-screen; no chrome page.\n");
    std::printf("Machine: %ld CPUs online, shared; Xvfb, no GPU.\n\n",
                sysconf(_SC_NPROCESSORS_ONLN));
    // Once set it stays set: a failed launch does not end the run, but the exit status becomes 1
    // even if all later launches succeed.
    bool failed = false;

    for (const std::string& gpu : options.gpu_policies) {
        const std::vector<Target> targets = {
            {"Vessaro", {probe, "--gpu=" + gpu}, true},
            {"floor, bare web views", {floor, "--page=none", "--gpu=" + gpu}, false},
        };
        // Created anew for each GPU policy, so the figures of different policies never mix.
        std::map<std::string, std::vector<Sample>> samples;
        for (int round = 0; round < options.runs; ++round) {
            for (size_t k = 0; k < targets.size(); ++k) {
                // Rotates the order by the round number: round 0 runs targets 0 and 1, round 1
                // runs 1 and 0, round 2 starts with 0 again. A slow drift in the machine's load
                // then does not always hit the same target.
                const Target& target = targets[(k + static_cast<size_t>(round)) % targets.size()];
                auto sample = measure_launch(target, options, pages);
                if (!sample) {
                    std::fprintf(stderr, "%s\n", sample.error().c_str());
                    failed = true;
                    // The target simply has one sample fewer; the launch is not repeated.
                    continue;
                }
                samples[target.name].push_back(std::move(*sample));
            }
            // Progress goes to stderr so that stdout holds only the report.
            std::fprintf(stderr, "gpu %s: round %d of %d done\n", gpu.c_str(), round + 1,
                         options.runs);
        }

        print_header("GPU policy \"" + gpu + "\"");
        // Prints one row per target by applying `pick` to every sample and summarising the
        // results. A target without samples gets a summary whose figures are all zero.
        const auto section = [&](const std::string& title, auto pick, int decimals,
                                 const std::string& unit) {
            std::printf(" %s\n", title.c_str());
            for (const Target& target : targets) {
                print_row(target.name, summarize_by(samples[target.name], pick), decimals, unit);
            }
        };
        section(
            "memory with 1 tab, unique pages of all processes",
            [](const Sample& s) { return to_mib(s.one_tab.unique_bytes); }, 1, "MiB");
        section(
            "  for comparison: sum of RSS",
            [](const Sample& s) { return to_mib(s.one_tab.rss_sum_bytes); }, 1, "MiB");
        section(
            "  for comparison: sum of PSS",
            [](const Sample& s) { return to_mib(s.one_tab.pss_sum_bytes); }, 1, "MiB");
        section(
            "memory with " + tabs + " tabs, unique pages of all processes",
            [](const Sample& s) { return to_mib(s.all_tabs.unique_bytes); }, 1, "MiB");
        section(
            "  for comparison: sum of RSS",
            [](const Sample& s) { return to_mib(s.all_tabs.rss_sum_bytes); }, 1, "MiB");
        section(
            "  for comparison: sum of PSS",
            [](const Sample& s) { return to_mib(s.all_tabs.pss_sum_bytes); }, 1, "MiB");
        section(
            "  swapped out (unique slots)",
            [](const Sample& s) { return to_mib(s.all_tabs.unique_swapped_bytes); }, 1, "MiB");
        const double extra_tabs = options.tabs - 1;
        section(
            "each tab after the first (unique pages)",
            [extra_tabs](const Sample& s) {
                // Computed per launch, so the row shows the median of the differences and not the
                // difference of two medians. With ten tabs, 300 MiB for one and 1200 MiB for all
                // give (1200 - 300) / 9 = 100 MiB.
                return (to_mib(s.all_tabs.unique_bytes) - to_mib(s.one_tab.unique_bytes)) /
                       extra_tabs;
            },
            1, "MiB");
        section(
            "CPU time of all processes, the " +
                std::to_string(static_cast<int>(options.settle_seconds)) + " s after " + tabs +
                " tabs loaded",
            [](const Sample& s) { return s.settling_cpu.seconds; }, 2, "s");
        section(
            "CPU time of all processes, " + std::to_string(static_cast<int>(options.idle_seconds)) +
                " s idle with " + tabs + " tabs",
            [](const Sample& s) { return s.idle_cpu.seconds; }, 2, "s");
        // CPU seconds summed over all processes, so several busy cores can exceed 100%. With 0.6
        // seconds spent in 30 the share is 2%.
        section(
            "  as a share of one CPU",
            [&options](const Sample& s) { return 100 * s.idle_cpu.seconds / options.idle_seconds; },
            2, "%");
        // `one_tab_cpu` is filled only for animated pages, so these rows have nothing to show
        // otherwise.
        if (options.animated) {
            section(
                "CPU time per second, 1 animated tab",
                [&options](const Sample& s) {
                    // Milliseconds of CPU time per second of waiting: 3 seconds spent in 30 give
                    // 100 ms/s.
                    return 1000 * s.one_tab_cpu.seconds / options.idle_seconds;
                },
                0, "ms/s");
            section(
                "CPU time per second, " + tabs + " animated tabs (one shown)",
                [&options](const Sample& s) {
                    return 1000 * s.idle_cpu.seconds / options.idle_seconds;
                },
                0, "ms/s");
            section(
                "  " + tabs + " tabs over 1 (same launch)",
                [](const Sample& s) {
                    // A launch whose first tab used no measurable CPU time counts as 0 here, which
                    // avoids a division by zero but does enter the median.
                    return s.one_tab_cpu.seconds > 0 ? s.idle_cpu.seconds / s.one_tab_cpu.seconds
                                                     : 0.0;
                },
                2, "×");
        }
        section(
            "processes with 1 tab",
            [](const Sample& s) { return static_cast<double>(s.one_tab.processes.size()); }, 0, "");
        section(
            "processes with " + tabs + " tabs",
            [](const Sample& s) { return static_cast<double>(s.all_tabs.processes.size()); }, 0,
            "");

        std::printf(
            "\n Where the memory goes with %s tabs (the launch with the median unique size):\n",
            tabs.c_str());
        print_median_breakdowns(targets, samples,
                                [](const Sample& s) -> const GroupMemory& { return s.all_tabs; });
        print_cpu_breakdown("settling", targets, samples,
                            [](const Sample& s) -> const CpuUse& { return s.settling_cpu; });
        print_cpu_breakdown("idle", targets, samples,
                            [](const Sample& s) -> const CpuUse& { return s.idle_cpu; });
        std::printf("\n");
        // Pushes out each policy's finished report before the next policy's launches begin, since
        // stdout may be buffered when it is redirected.
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}

}  // namespace

}  // namespace vessaro::bench

int main(int argc, char** argv) {
    return vessaro::bench::run(argc, argv);
}
