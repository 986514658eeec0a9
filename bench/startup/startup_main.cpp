// Start-up of the browser beside the floor (a bare GTK window with one web view), measured in
// the same run: the time from exec to the chrome page's load finishing, and the memory of all
// processes a few seconds later. Launches of the browser and of the floors are interleaved,
// with the order rotated every round, so that a burst of load on the shared machine does not
// fall on one side only.
//
//   vessaro-bench-startup [--runs=7] [--settle=3] [--gpu=never,always] [--no-minimal]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/cpu_meter.h"
#include "support/launcher.h"
#include "support/memory_meter.h"
#include "support/options.h"
#include "support/process_tree.h"
#include "support/report.h"
#include "support/stats.h"

namespace vessaro::bench {

namespace {

using namespace std::chrono_literals;

// Applies to each of the two waits in measure_launch() separately, so a slow launch may take up to
// twice this long before it counts as failed.
constexpr auto kLoadTimeout = 90s;

// Defaults for a run without arguments. Each GPU policy gets its own full series of rounds and its
// own report.
struct Options {
    int runs = 7;
    double settle_seconds = 3;
    std::vector<std::string> gpu_policies = {"never", "always"};
    bool minimal_floor = true;
};

// The name is both the row label and the key under which samples are kept, so it must differ
// between targets. The first element of argv is the path of the program.
struct Target {
    std::string name;
    std::vector<std::string> argv;
};

// The figures of one launch. Both times count from just before the fork, so the time to main() is
// part of the time to the load.
struct Sample {
    double exec_to_main_ms = 0;
    double exec_to_load_ms = 0;
    double cpu_seconds = 0;
    GroupMemory memory;
};

// Refuses any argument it does not know. The offsets are the lengths of the prefixes. A run count
// that is not a number reads as 0 and is refused by the final check, as are negative settle times.
bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with("--runs=")) {
            options.runs = std::atoi(argument.c_str() + 7);
        } else if (argument.starts_with("--settle=")) {
            options.settle_seconds = std::atof(argument.c_str() + 9);
        } else if (argument.starts_with("--gpu=")) {
            options.gpu_policies = split_list(argument.substr(6));
        } else if (argument == "--no-minimal") {
            options.minimal_floor = false;
        } else {
            return false;
        }
    }
    return options.runs > 0 && options.settle_seconds >= 0 &&
           are_gpu_policies(options.gpu_policies);
}

// Launches the target once, waits for its two reports, lets it settle, then reads CPU time and
// memory while it is still running. An error is returned instead of a sample if any of these steps
// fails.
Result<Sample> measure_launch(const Target& target, double settle_seconds) {
    auto launched = LaunchedProgram::start(target.argv);
    if (!launched) {
        return Error{launched.error()};
    }
    LaunchedProgram& program = **launched;
    Sample sample;
    // The order matters: wait_for() drops lines that do not match, so asking for "loaded " first
    // would lose the "main " line. If the first report never comes, the second wait is skipped.
    const auto main_at = program.wait_for("main ", kLoadTimeout);
    const auto loaded_at = main_at ? program.wait_for("loaded ", kLoadTimeout) : std::nullopt;
    if (!loaded_at) {
        // Stopped before the log is read, so the tail can include what the program wrote while
        // quitting.
        program.stop(2s);
        return Error{target.name + " did not report a finished load; its output ends with:\n" +
                     program.log_tail()};
    }
    // The report must carry a nanosecond reading of the same clock as started_ns(). Dividing by
    // 1e6 gives milliseconds: a difference of 250,000,000 ns is 250 ms.
    sample.exec_to_main_ms = static_cast<double>(std::stoll(*main_at) - program.started_ns()) / 1e6;
    sample.exec_to_load_ms =
        static_cast<double>(std::stoll(*loaded_at) - program.started_ns()) / 1e6;
    std::this_thread::sleep_for(std::chrono::duration<double>(settle_seconds));
    // This process is named as the adopter because helpers whose parent has exited are handed to
    // it, see become_subreaper(). One reading of the tree serves both CPU time and memory, so both
    // cover the same processes.
    const auto tree = process_tree(program.pid(), getpid());
    // CPU time of the processes still alive, from their start to now.
    sample.cpu_seconds = cpu_seconds_between(CpuSnapshot{}, snapshot_cpu(tree));
    auto memory = measure_memory(tree);
    // Comes after the measurement, which needs live processes, and before the error check, so the
    // program is ended either way.
    program.stop();
    if (!memory) {
        return Error{memory.error()};
    }
    sample.memory = std::move(*memory);
    return sample;
}

// Answers 0 when every launch gave a sample, 1 when at least one failed, and 2 for wrong
// arguments.
int run(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: vessaro-bench-startup [--runs=N] [--settle=SECONDS] "
                     "[--gpu=never,always] [--no-minimal]\n");
        return 2;
    }
    // Must come before the first launch: orphaned helpers then become children of this process,
    // where they can be measured and stopped.
    become_subreaper();
    // The other two programs are looked for beside this executable, so the working directory does
    // not matter.
    const std::filesystem::path here =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string probe = (here / "vessaro-bench-probe").string();
    const std::string floor = (here / "vessaro-bench-floor").string();

    std::printf(
        "Start-up: %d runs of each program per GPU policy, interleaved, after one "
        "discarded warm-up launch each; memory sampled %.1f s after the load finished.\n",
        options.runs, options.settle_seconds);
    std::printf(
        "Floor: a bare GtkWindow with one WebKitWebView (same cache model as the chrome's "
        "web view), no application object, no bridge.\n");
    std::printf("Machine: %ld CPUs online, shared; Xvfb, no GPU.\n\n",
                sysconf(_SC_NPROCESSORS_ONLN));
    // One failed launch does not end the benchmark; it is remembered here for the exit status.
    bool failed = false;

    for (const std::string& gpu : options.gpu_policies) {
        std::vector<Target> targets = {
            {"Vessaro", {probe, "--gpu=" + gpu}},
            {"floor, the same chrome page",
             {floor, "--page=chrome", "--gpu=" + gpu, "--cache-model=document-viewer"}},
        };
        if (options.minimal_floor) {
            targets.push_back(
                {"floor, a minimal page",
                 {floor, "--page=minimal", "--gpu=" + gpu, "--cache-model=document-viewer"}});
        }
        std::map<std::string, std::vector<Sample>> samples;
        // Round -1 is the warm-up: it launches every target but keeps no sample. A failure in it
        // still counts as a failure of the run.
        for (int round = -1; round < options.runs; ++round) {
            for (size_t k = 0; k < targets.size(); ++k) {
                // Round -1 must not reach the cast, which would make it a huge number. With three
                // targets, round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1.
                const size_t rotation = round < 0 ? 0 : static_cast<size_t>(round);
                const Target& target = targets[(k + rotation) % targets.size()];
                auto sample = measure_launch(target, options.settle_seconds);
                if (!sample) {
                    std::fprintf(stderr, "%s: %s\n", target.name.c_str(), sample.error().c_str());
                    failed = true;
                    continue;
                }
                if (round >= 0) {
                    samples[target.name].push_back(std::move(*sample));
                }
            }
            // Progress goes to stderr, which keeps the report on stdout whole. The warm-up shows
            // as round 0.
            std::fprintf(stderr, "gpu %s: round %d of %d done\n", gpu.c_str(), round + 1,
                         options.runs);
        }

        print_header("GPU policy \"" + gpu + "\"");
        // Prints one figure for all targets in their listed order, whatever order they were
        // launched in. A target whose launches all failed gets an empty list here.
        const auto section = [&](const char* title, auto pick, int decimals, const char* unit) {
            std::printf(" %s\n", title);
            for (const Target& target : targets) {
                print_row(target.name, summarize_by(samples[target.name], pick), decimals, unit);
            }
        };
        section(
            "exec → chrome page load finished", [](const Sample& s) { return s.exec_to_load_ms; },
            0, "ms");
        section(
            "  of which exec → main()", [](const Sample& s) { return s.exec_to_main_ms; }, 1, "ms");
        // Counts a page shared by several processes once, which neither of the two sums below is
        // built to do.
        section(
            "memory, unique physical pages of all processes",
            [](const Sample& s) { return to_mib(s.memory.unique_bytes); }, 1, "MiB");
        // A page mapped by three processes is counted three times in this sum.
        section(
            "  for comparison: sum of RSS",
            [](const Sample& s) { return to_mib(s.memory.rss_sum_bytes); }, 1, "MiB");
        // PSS splits a shared page evenly among all processes that map it, including those outside
        // the tree.
        section(
            "  for comparison: sum of PSS",
            [](const Sample& s) { return to_mib(s.memory.pss_sum_bytes); }, 1, "MiB");
        section(
            "  swapped out (unique slots)",
            [](const Sample& s) { return to_mib(s.memory.unique_swapped_bytes); }, 1, "MiB");
        section(
            "CPU time of all processes, exec → memory sample",
            [](const Sample& s) { return s.cpu_seconds; }, 2, "s");
        section(
            "processes",
            [](const Sample& s) { return static_cast<double>(s.memory.processes.size()); }, 0, "");

        std::printf("\n Where the memory goes (the launch with the median unique size):\n");
        // The return type is spelled out so that the lambda hands back a reference to the stored
        // memory; left out, it would copy it.
        print_median_breakdowns(targets, samples,
                                [](const Sample& s) -> const GroupMemory& { return s.memory; });
        std::printf("\n");
        // Lets a finished policy's report appear at once even when stdout is a file or a pipe, as
        // the next policy may take minutes.
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}

}  // namespace

}  // namespace vessaro::bench

int main(int argc, char** argv) {
    return vessaro::bench::run(argc, argv);
}
