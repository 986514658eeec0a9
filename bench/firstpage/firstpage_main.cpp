// A launch with one page given on the command line: the time from exec to that page loaded, and
// the memory of all processes with that one tab, for the browser, the floor (a bare GTK window
// with one web view on the same page) and other WebKitGTK browsers when they are installed (the
// peers). Launches are interleaved, the order rotated every round.
//
// Every program sees the page loaded the same way: each launch gets a page of its own from the
// loopback server, "/first/N", whose load event requests "/first/N/loaded"; the figure is the
// moment that request arrived at the server. The browser and the floor also report their own
// load finishing, which is printed beside it as a check.
//
//   vessaro-bench-firstpage [--runs=5] [--settle=3] [--gpu=never]
//                           [--peers=surf,luakit,epiphany]

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/cpu_meter.h"
#include "support/launcher.h"
#include "support/loopback_server.h"
#include "support/memory_meter.h"
#include "support/options.h"
#include "support/process_tree.h"
#include "support/report.h"
#include "support/stats.h"

namespace vessaro::bench {

namespace {

using namespace std::chrono_literals;

constexpr auto kLoadTimeout = 90s;
// How long the browser and the floor may take to report what they saw after the page loaded.
constexpr auto kReportTimeout = 30s;
// Peers do not quit at the end of their input; they are killed with their session after this.
constexpr auto kPeerGrace = 500ms;

// Other WebKitGTK browsers, each started as a fresh instance of its own with its profile under
// the launch's fresh home (their data and configuration follow the fresh XDG directories), the
// page's address last. None is given a GPU policy: `gpu` says which one it uses.
struct Peer {
    std::string name;
    std::vector<std::string> options;
    std::string gpu;
};

const std::vector<Peer>& known_peers() {
    static const std::vector<Peer> peers = {
        {"surf", {}, "always (the engine's default)"},
        {"luakit", {"--nounique"}, "on-demand (its own default setting)"},
        {"epiphany",
         {"--private-instance", "--profile=" + std::string(kHomeInArguments) + "/epiphany"},
         "always (its own default setting)"},
    };
    return peers;
}

struct Options {
    int runs = 5;
    double settle_seconds = 3;
    std::string gpu = "never";
    // Nothing: every known peer that is installed.
    std::optional<std::vector<std::string>> peers;
};

enum class Kind { Vessaro, Floor, Peer };

struct Target {
    std::string name;
    // The page's address is added last, after `page_option`.
    std::vector<std::string> argv;
    Kind kind = Kind::Peer;
    std::string page_option;
};

struct Sample {
    // Exec → the page's load event request arrived at the server.
    double exec_to_page_ms = 0;
    // Exec → the program's own report of the page's load finishing (browser and floor).
    double exec_to_reported_ms = 0;
    // Exec → the chrome page loaded, its first contentful paint, and the page's tab put on
    // screen (browser).
    double exec_to_chrome_ms = 0;
    double exec_to_painted_ms = 0;
    double exec_to_shown_ms = 0;
    // The chrome page's own times from its navigation start (browser): its DOM interactive, its
    // DOMContentLoaded (its script has run), the end of its load event, its first contentful
    // paint.
    std::array<double, 4> chrome_page_ms{};
    double cpu_seconds = 0;
    // The same by process, in the order of the process tree.
    std::vector<ProcessCpu> cpu_by_process;
    GroupMemory memory;
};

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with("--runs=")) {
            options.runs = std::atoi(argument.c_str() + 7);
        } else if (argument.starts_with("--settle=")) {
            options.settle_seconds = std::atof(argument.c_str() + 9);
        } else if (argument.starts_with("--gpu=")) {
            options.gpu = argument.substr(6);
        } else if (argument.starts_with("--peers=")) {
            const std::string list = argument.substr(8);
            options.peers = list.empty() ? std::vector<std::string>{} : split_list(list);
        } else {
            return false;
        }
    }
    if (options.peers) {
        for (const std::string& name : *options.peers) {
            const auto& peers = known_peers();
            if (std::none_of(peers.begin(), peers.end(),
                             [&name](const Peer& peer) { return peer.name == name; })) {
                return false;
            }
        }
    }
    return options.runs > 0 && options.settle_seconds >= 0 && is_gpu_policy(options.gpu);
}

// The executable `name` on PATH, or nothing.
std::optional<std::string> find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    for (const std::string& folder : split_list(path ? path : "", ':')) {
        const std::string file = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (access(file.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(file)) {
            return file;
        }
    }
    return std::nullopt;
}

std::string first_page_path(int number) {
    return "/first/" + std::to_string(number);
}

std::string beacon_path(int number) {
    return first_page_path(number) + "/loaded";
}

// A small static page that tells the server when its load event fired. The empty icon keeps
// programs from asking for one.
std::string first_page_html(int number) {
    const std::string title = "First page " + std::to_string(number);
    return "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           title + "</title>\n<link rel=\"icon\" href=\"data:,\">\n</head>\n<body>\n<h1>" + title +
           "</h1>\n<p>The page a launch opens: a title, a heading and this paragraph.</p>\n"
           "<script>\naddEventListener('load', () => {\n  fetch('" +
           beacon_path(number) +
           "', {keepalive: true, cache: 'no-store'});\n});\n</script>\n</body>\n</html>\n";
}

// The last `count` lines of `text`.
std::string last_lines(const std::string& text, size_t count) {
    std::vector<std::string> lines = split_list(text, '\n');
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    std::string kept;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) {
        kept += (kept.empty() ? "" : "\n") + lines[i];
    }
    return kept;
}

double ms_between(int64_t from_ns, int64_t to_ns) {
    return static_cast<double>(to_ns - from_ns) / 1e6;
}

// The time T of a report line "`kind`T URL" about `url`, or nothing.
std::optional<int64_t> time_for_url(const std::string& line, std::string_view kind,
                                    const std::string& url) {
    if (!line.starts_with(kind)) {
        return std::nullopt;
    }
    const std::string rest = line.substr(kind.size());
    const size_t space = rest.find(' ');
    if (space == std::string::npos || rest.substr(space + 1) != url) {
        return std::nullopt;
    }
    return std::stoll(rest.substr(0, space));
}

// Reads the program's reports until it has told when `url` finished loading and, for the
// browser, when its chrome page loaded and painted and when the page's tab was put on screen.
bool read_reports(LaunchedProgram& program, const Target& target, const std::string& url,
                  Sample& sample) {
    bool page = false;
    bool chrome = target.kind != Kind::Vessaro;
    bool painted = chrome;
    bool timed = chrome;
    bool shown = chrome;
    const auto deadline = std::chrono::steady_clock::now() + kReportTimeout;
    while (!page || !chrome || !painted || !timed || !shown) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const auto line = program.next_report(std::max(left, 0ms));
        if (!line) {
            return false;
        }
        if (!chrome && line->starts_with("loaded ")) {
            chrome = true;
            sample.exec_to_chrome_ms =
                ms_between(program.started_ns(), std::stoll(line->substr(7)));
        } else if (!painted && line->starts_with("painted ")) {
            painted = true;
            sample.exec_to_painted_ms =
                ms_between(program.started_ns(), std::stoll(line->substr(8)));
        } else if (!timed && line->starts_with("chrome-timing ")) {
            const std::vector<std::string> times = split_list(line->substr(14), ' ');
            if (times.size() == sample.chrome_page_ms.size()) {
                timed = true;
                for (size_t i = 0; i < times.size(); ++i) {
                    sample.chrome_page_ms[i] = std::atof(times[i].c_str());
                }
            }
        } else if (auto at = !shown ? time_for_url(*line, "shown ", url) : std::nullopt) {
            shown = true;
            sample.exec_to_shown_ms = ms_between(program.started_ns(), *at);
        } else if (auto finished =
                       !page ? time_for_url(*line, "load-finished ", url) : std::nullopt) {
            page = true;
            sample.exec_to_reported_ms = ms_between(program.started_ns(), *finished);
        }
    }
    return true;
}

Result<Sample> measure_launch(const Target& target, test::LoopbackServer& server, int number,
                              double settle_seconds) {
    const std::string path = first_page_path(number);
    const std::string beacon = beacon_path(number);
    server.set_html(path, first_page_html(number));
    server.set(beacon, {204, "text/plain", "", {}});
    const std::string url = server.url(path);
    std::vector<std::string> argv = target.argv;
    argv.push_back(target.page_option + url);

    auto launched = LaunchedProgram::start(argv);
    if (!launched) {
        return Error{launched.error()};
    }
    LaunchedProgram& program = **launched;
    const auto grace = target.kind == Kind::Peer ? std::chrono::milliseconds(kPeerGrace) : 10s;
    const auto failed = [&](const std::string& what) -> Result<Sample> {
        program.stop(std::min<std::chrono::milliseconds>(grace, 2s));
        return Error{what + "; its output ends with:\n" + program.log_tail()};
    };

    // The server takes the time; this only looks for the request now and then.
    const auto deadline = std::chrono::steady_clock::now() + kLoadTimeout;
    int64_t arrived_ns = 0;
    for (;;) {
        const auto requests = server.requests_for(beacon);
        if (!requests.empty()) {
            arrived_ns = requests.front().arrived_ns;
            break;
        }
        if (program.has_exited()) {
            return failed("it exited before the page loaded");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return failed("the page did not load in time");
        }
        std::this_thread::sleep_for(5ms);
    }
    Sample sample;
    sample.exec_to_page_ms = ms_between(program.started_ns(), arrived_ns);
    if (target.kind != Kind::Peer && !read_reports(program, target, url, sample)) {
        return failed("it did not report the load");
    }

    const auto sample_at =
        std::chrono::nanoseconds(arrived_ns + static_cast<int64_t>(settle_seconds * 1e9));
    std::this_thread::sleep_for(sample_at - std::chrono::nanoseconds(monotonic_ns()));
    const auto tree = process_tree(program.pid(), getpid());
    // CPU time of the processes still alive, from their start to now.
    sample.cpu_seconds = cpu_seconds_between(CpuSnapshot{}, snapshot_cpu(tree));
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const ProcessInfo& process : tree) {
        sample.cpu_by_process.push_back(
            {process, static_cast<double>(process.user_ticks + process.system_ticks) / tick});
    }
    auto memory = measure_memory(tree);
    program.stop(grace);
    if (!memory) {
        return Error{memory.error()};
    }
    sample.memory = std::move(*memory);
    return sample;
}

int run(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: vessaro-bench-firstpage [--runs=N] [--settle=SECONDS] "
                     "[--gpu=never|on-demand|always] [--peers=surf,luakit,epiphany]\n");
        return 2;
    }
    become_subreaper();
    test::LoopbackServer server;
    if (!server.is_listening()) {
        std::fprintf(stderr, "the loopback page server cannot listen\n");
        return 1;
    }
    const std::filesystem::path here =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();

    std::vector<Target> targets = {
        {"Vessaro",
         {(here / "vessaro-bench-probe").string(), "--gpu=" + options.gpu},
         Kind::Vessaro,
         ""},
        {"Vessaro, no spare tab",
         {(here / "vessaro-bench-probe").string(), "--gpu=" + options.gpu, "--no-spare-tab"},
         Kind::Vessaro,
         ""},
        {"floor",
         {(here / "vessaro-bench-floor").string(), "--gpu=" + options.gpu,
          "--cache-model=web-browser"},
         Kind::Floor,
         "--page="},
        {"floor, sandboxed",
         {(here / "vessaro-bench-floor").string(), "--gpu=" + options.gpu,
          "--cache-model=web-browser", "--sandbox"},
         Kind::Floor,
         "--page="},
    };
    std::vector<std::string> notes;
    for (const Peer& peer : known_peers()) {
        const bool wanted =
            !options.peers || std::find(options.peers->begin(), options.peers->end(), peer.name) !=
                                  options.peers->end();
        if (!wanted) {
            continue;
        }
        const auto command = find_on_path(peer.name);
        if (!command) {
            notes.push_back(peer.name + ": not installed, skipped");
            continue;
        }
        Target target{peer.name, {*command}, Kind::Peer, ""};
        target.argv.insert(target.argv.end(), peer.options.begin(), peer.options.end());
        targets.push_back(std::move(target));
        std::string line = peer.name + ":";
        for (std::string option : peer.options) {
            if (const size_t at = option.find(kHomeInArguments); at != std::string::npos) {
                option.replace(at, kHomeInArguments.size(), "HOME");
            }
            line += " " + option;
        }
        notes.push_back(line + " URL; GPU policy " + peer.gpu);
    }

    std::printf(
        "First page: %d runs of each program, interleaved, after one discarded warm-up launch "
        "each. Each launch opens a page of its own given on its command line (/first/N from a "
        "loopback server); the page's load event requests /first/N/loaded, and the moment "
        "that request arrives is \"first page loaded\" for every program. Memory sampled %.1f "
        "s after it.\n",
        options.runs, options.settle_seconds);
    std::printf(
        "Vessaro and the floor: GPU policy \"%s\". Floor: a bare GtkWindow with one "
        "WebKitWebView on the page, the tab cache model (web browser), no application object, "
        "no bridge; \"floor, sandboxed\" runs its web process in the engine's sandbox, as "
        "Vessaro always does (surf and luakit do not; epiphany does).\n",
        options.gpu.c_str());
    std::printf(
        "Peers: other WebKitGTK browsers, each a fresh instance with a fresh profile, given "
        "nothing about the GPU. Install them with: apt-get install --no-install-recommends "
        "surf luakit epiphany-browser.\n");
    for (const std::string& note : notes) {
        std::printf("  %s\n", note.c_str());
    }
    const char* dmabuf = std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER");
    std::printf(
        "WEBKIT_DISABLE_DMABUF_RENDERER is %s%s (WebKitGTK honours =1 in every program; it is "
        "not set by default).\n",
        dmabuf ? "set to " : "not set", dmabuf ? dmabuf : "");
    std::printf(
        "Services that D-Bus starts for a program (settings, portals) belong to the session "
        "and are not counted.\n");
    std::printf("Machine: %ld CPUs online, shared; Xvfb, no GPU.\n\n",
                sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);

    bool failed = false;
    std::map<std::string, std::vector<Sample>> samples;
    // The peers left out, with why.
    std::vector<std::pair<std::string, std::string>> skipped;
    int number = 0;
    for (int round = -1; round < options.runs; ++round) {
        const std::vector<Target> order = targets;
        for (size_t k = 0; k < order.size(); ++k) {
            const size_t rotation = round < 0 ? 0 : static_cast<size_t>(round);
            const Target& target = order[(k + rotation) % order.size()];
            auto sample = measure_launch(target, server, ++number, options.settle_seconds);
            if (!sample) {
                std::fprintf(stderr, "%s: %s\n", target.name.c_str(), sample.error().c_str());
                if (target.kind == Kind::Peer) {
                    // A peer that cannot run here is left out of the rest of the run.
                    skipped.emplace_back(target.name, last_lines(sample.error(), 8));
                    std::erase_if(targets,
                                  [&target](const Target& t) { return t.name == target.name; });
                } else {
                    failed = true;
                }
                continue;
            }
            if (round >= 0) {
                samples[target.name].push_back(std::move(*sample));
            }
        }
        std::fprintf(stderr, "round %d of %d done\n", round + 1, options.runs);
    }
    for (const auto& [name, why] : skipped) {
        std::printf("%s: skipped, it could not run here: %s\n", name.c_str(), why.c_str());
    }
    if (!skipped.empty()) {
        std::printf("\n");
    }

    print_header("GPU policy \"" + options.gpu + "\" (peers: their own)");
    const auto section = [&](const char* title, auto pick, int decimals, const char* unit,
                             auto shown) {
        std::printf(" %s\n", title);
        for (const Target& target : targets) {
            if (shown(target)) {
                print_row(target.name, summarize_by(samples[target.name], pick), decimals, unit);
            }
        }
    };
    const auto all = [](const Target&) { return true; };
    const auto reporting = [](const Target& t) { return t.kind != Kind::Peer; };
    const auto vessaro = [](const Target& t) { return t.kind == Kind::Vessaro; };
    section(
        "exec → first page loaded (its load event's request)",
        [](const Sample& s) { return s.exec_to_page_ms; }, 0, "ms", all);
    section(
        "  check: exec → the program's own load-finished",
        [](const Sample& s) { return s.exec_to_reported_ms; }, 0, "ms", reporting);
    section(
        "exec → chrome page loaded", [](const Sample& s) { return s.exec_to_chrome_ms; }, 0, "ms",
        vessaro);
    section(
        "exec → chrome painted (its first contentful paint)",
        [](const Sample& s) { return s.exec_to_painted_ms; }, 0, "ms", vessaro);
    section(
        "exec → first page on screen (its tab claimed by the chrome and mapped)",
        [](const Sample& s) { return s.exec_to_shown_ms; }, 0, "ms", vessaro);
    constexpr std::array<const char*, 4> kChromeSteps = {
        "  chrome page, navigation start → DOM interactive",
        "  chrome page, navigation start → DOMContentLoaded (its script has run)",
        "  chrome page, navigation start → load event ended",
        "  chrome page, navigation start → first contentful paint"};
    for (size_t step = 0; step < kChromeSteps.size(); ++step) {
        section(
            kChromeSteps[step], [step](const Sample& s) { return s.chrome_page_ms[step]; }, 0, "ms",
            vessaro);
    }
    section(
        "memory with 1 tab, unique pages of all processes",
        [](const Sample& s) { return to_mib(s.memory.unique_bytes); }, 1, "MiB", all);
    section(
        "  for comparison: sum of RSS",
        [](const Sample& s) { return to_mib(s.memory.rss_sum_bytes); }, 1, "MiB", all);
    section(
        "  for comparison: sum of PSS",
        [](const Sample& s) { return to_mib(s.memory.pss_sum_bytes); }, 1, "MiB", all);
    section(
        "  swapped out (unique slots)",
        [](const Sample& s) { return to_mib(s.memory.unique_swapped_bytes); }, 1, "MiB", all);
    section(
        "CPU time of all processes, exec → memory sample",
        [](const Sample& s) { return s.cpu_seconds; }, 2, "s", all);
    section(
        "processes", [](const Sample& s) { return static_cast<double>(s.memory.processes.size()); },
        0, "", all);

    std::printf("\n Where the memory goes (the launch with the median unique size):\n");
    print_median_breakdowns(targets, samples,
                            [](const Sample& s) -> const GroupMemory& { return s.memory; });
    std::printf(
        "\n Where the CPU time goes, exec → memory sample (the launch with the median total), "
        "seconds; processes that ended before are not counted:\n");
    for (const Target& target : targets) {
        const auto& runs = samples[target.name];
        if (runs.empty()) {
            continue;
        }
        const Sample& median = median_sample(runs, [](const Sample& s) { return s.cpu_seconds; });
        std::printf("  %s: %.2f:", target.name.c_str(), median.cpu_seconds);
        for (const ProcessCpu& process : median.cpu_by_process) {
            if (process.seconds >= 0.005) {
                std::printf(" %s %.2f", process.process.name.c_str(), process.seconds);
            }
        }
        std::printf("\n");
    }
    std::printf("\n");
    std::fflush(stdout);
    return failed ? 1 : 0;
}

}  // namespace

}  // namespace vessaro::bench

int main(int argc, char** argv) {
    return vessaro::bench::run(argc, argv);
}
