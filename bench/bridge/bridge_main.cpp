// The command bridge's round trip (chrome page → shell → chrome page) beside the floor: the
// same loop of sequential calls over a bare WebKit script-message handler with reply that
// answers at once on the main thread. Both run in this one process, in the same run: the real
// browser is built here from the program's own application setup, and the floor is one more
// window with a web view of its own (its own web context, so its own web process).
//
// Each call is timed inside the page with performance.now(). Calls go in rounds that
// alternate between the channels, so that load from other work on the machine falls on all of
// them alike.
//
//   vessaro-bench-bridge [--calls=10000] [--rounds=10] [--warmup=500]

#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/run.h"
#include "base/json.h"
#include "shell/application.h"
#include "shell/main_thread.h"
#include "support/stats.h"

namespace vessaro::bench {

namespace {

using namespace std::chrono_literals;

constexpr const char* kChromeLabel = "main";
constexpr const char* kFloorHandler = "floor";
// What every channel sends and what the floor answers: the shape of the bridge's own messages.
constexpr const char* kFloorReply = R"({"ok":null})";

struct Options {
    int calls = 10000;
    int rounds = 10;
    int warmup = 500;
};

// One way of making a call from a page, as an expression awaited in a loop.
struct Channel {
    std::string name;
    std::string description;
    // Runs `body` (an async function body) in the channel's page.
    std::function<Result<Json>(const std::string& body)> run;
    std::string call;
};

// The floor's window and web view; they live on the main thread.
struct Floor {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    std::promise<void> loaded;
};

Result<Json> parse_script_result(Result<std::optional<std::string>> result) {
    if (!result) {
        return Error{result.error()};
    }
    if (!result.value()) {
        return Json(nullptr);
    }
    auto parsed = parse_json(**result);
    if (!parsed) {
        return Error{"the script's value is not JSON"};
    }
    return *parsed;
}

template <typename Start>
Result<Json> wait_for_result(Start start, std::chrono::seconds timeout = 600s) {
    auto promise = std::make_shared<std::promise<Result<Json>>>();
    auto future = promise->get_future();
    start([promise](Result<std::optional<std::string>> result) {
        promise->set_value(parse_script_result(std::move(result)));
    });
    if (future.wait_for(timeout) != std::future_status::ready) {
        return Error{"timed out"};
    }
    return future.get();
}

Result<Json> run_in_chrome(shell::Shell& shell, const std::string& body) {
    return wait_for_result(
        [&](auto done) { shell.web_views.call_async_function(kChromeLabel, body, done); });
}

Result<Json> run_in_floor(Floor& floor, const std::string& body) {
    return wait_for_result([&](auto done) {
        shell::MainThread::post([&floor, body, done] {
            auto* callback = new std::function<void(Result<std::optional<std::string>>)>(done);
            webkit_web_view_call_async_javascript_function(
                floor.view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr,
                nullptr, nullptr,
                +[](GObject* source, GAsyncResult* result, gpointer data) {
                    std::unique_ptr<std::function<void(Result<std::optional<std::string>>)>> finish(
                        static_cast<std::function<void(Result<std::optional<std::string>>)>*>(
                            data));
                    GError* error = nullptr;
                    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                        WEBKIT_WEB_VIEW(source), result, &error);
                    if (!value) {
                        (*finish)(Error{error ? error->message : "script failed"});
                        g_clear_error(&error);
                        return;
                    }
                    char* json = jsc_value_to_json(value, 0);
                    std::optional<std::string> text;
                    if (json) {
                        text = json;
                    }
                    g_free(json);
                    g_object_unref(value);
                    (*finish)(std::move(text));
                },
                callback);
        });
    });
}

// The floor's handler: the reply goes back at once, on the main thread.
gboolean on_floor_message(WebKitUserContentManager*, JSCValue* value,
                          WebKitScriptMessageReply* reply, gpointer) {
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), kFloorReply);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

void open_floor(Floor& floor) {
    shell::MainThread::post([&floor] {
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        webkit_user_content_manager_register_script_message_handler_with_reply(
            content, kFloorHandler, nullptr);
        g_signal_connect(content, "script-message-with-reply-received::floor",
                         G_CALLBACK(on_floor_message), nullptr);
        WebKitWebContext* context = webkit_web_context_new();
        WebKitSettings* settings = webkit_settings_new();
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        floor.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                  "user-content-manager", content, "settings",
                                                  settings, nullptr));
        g_object_unref(settings);
        g_object_unref(context);
        g_object_unref(content);
        g_signal_connect(floor.view, "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                             if (event == WEBKIT_LOAD_FINISHED) {
                                 static_cast<Floor*>(data)->loaded.set_value();
                             }
                         }),
                         &floor);
        floor.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(floor.window), 800, 600);
        gtk_container_add(GTK_CONTAINER(floor.window), GTK_WIDGET(floor.view));
        gtk_widget_show_all(floor.window);
        webkit_web_view_load_html(floor.view, "<!doctype html><title>Floor</title><p>Floor</p>",
                                  "about:blank");
    });
}

// Consecutive calls timed together as one block.
constexpr int kBlock = 10;

// An async function body that makes `count` sequential calls (a multiple of kBlock) and
// returns, in milliseconds, the page's clock between single calls and the mean call of each
// block of kBlock calls, finer than the page's clock.
//
// performance.now() moves in whole steps (1 ms unless the page is cross-origin isolated, which
// the chrome is not), coarser than one call. So each block starts the moment the clock steps,
// and after its last reply the page spins on the clock until the next step, counting the
// turns: the block took the time between the two steps less the time of the turns. The time
// of one turn comes from counting the turns of whole steps before and after the loop. A block
// whose spin was descheduled across a step (the clock jumped) is dropped, since the pause was
// not part of any call; it is reported as null.
std::string timed_loop(const std::string& call, int count) {
    return "function nextStep() {\n"
           "    const from = performance.now();\n"
           "    let turns = 0;\n"
           "    let at;\n"
           "    while ((at = performance.now()) === from) { turns++; }\n"
           "    return [at, turns, from];\n"
           "}\n"
           "function turnsPerMs() {\n"
           "    const counts = [];\n"
           "    for (let i = 0; i < 15; i++) {\n"
           "        const [from] = nextStep();\n"
           "        const [to, turns] = nextStep();\n"
           "        counts.push(turns / (to - from));\n"
           "    }\n"
           "    counts.sort((a, b) => a - b);\n"
           "    return counts[7];\n"
           "}\n"
           "const BLOCK = " +
           std::to_string(kBlock) +
           ";\n"
           "const before = turnsPerMs();\n"
           "const blocks = [];\n"
           "const singles = [];\n"
           "let [edge, , previous] = nextStep();\n"
           "const step = edge - previous;\n"
           "for (let b = 0; b < " +
           std::to_string(count / kBlock) +
           "; b++) {\n"
           "    const start = edge;\n"
           "    let last = start;\n"
           "    for (let i = 0; i < BLOCK; i++) {\n"
           "        await " +
           call +
           ";\n"
           "        const now = performance.now();\n"
           "        singles.push(now - last);\n"
           "        last = now;\n"
           "    }\n"
           "    const [end, turns, from] = nextStep();\n"
           "    blocks.push([end - start, turns, end - from > 1.5 * step]);\n"
           "    edge = end;\n"
           "}\n"
           "const perMs = (before + turnsPerMs()) / 2;\n"
           "return { turnsPerMs: perMs, singles,\n"
           "         blocks: blocks.map(([span, turns, jumped]) =>\n"
           "             jumped ? null : (span - turns / perMs) / BLOCK) };";
}

// The smallest step performance.now() takes in a page, in milliseconds.
constexpr const char* kResolutionProbe =
    "let smallest = Infinity;\n"
    "for (let i = 0; i < 200; i++) {\n"
    "    const start = performance.now();\n"
    "    let now = start;\n"
    "    while (now === start) { now = performance.now(); }\n"
    "    smallest = Math.min(smallest, now - start);\n"
    "}\n"
    "return smallest;";

// The timings of one channel, in microseconds.
struct Series {
    // The mean call of each block, per round.
    std::vector<std::vector<double>> rounds;
    std::vector<double> singles;
    std::vector<double> turn_ns;
    size_t dropped_blocks = 0;

    // Takes one round's result of timed_loop().
    bool add_round(const Json& result) {
        if (!result.is_object() || !result["blocks"].is_array() || !result["singles"].is_array() ||
            !result["turnsPerMs"].is_number()) {
            return false;
        }
        rounds.emplace_back();
        for (const Json& block : result["blocks"]) {
            if (block.is_number()) {
                rounds.back().push_back(block.get<double>() * 1000);
            } else {
                dropped_blocks += 1;
            }
        }
        for (const Json& single : result["singles"]) {
            singles.push_back(single.get<double>() * 1000);
        }
        turn_ns.push_back(1e6 / result["turnsPerMs"].get<double>());
        return true;
    }
};

bool wait_for_chrome(shell::Shell& shell) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        auto ready = run_in_chrome(shell,
                                   "return document.readyState === 'complete' && "
                                   "typeof window.__VESSARO_SHELL__ === 'object';");
        if (ready && *ready == Json(true)) {
            return true;
        }
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

int measure(shell::Shell& shell, const Options& options) {
    if (!wait_for_chrome(shell)) {
        std::fprintf(stderr, "the chrome page did not become ready\n");
        return 1;
    }
    Floor floor;
    auto floor_loaded = floor.loaded.get_future();
    open_floor(floor);
    if (floor_loaded.wait_for(60s) != std::future_status::ready) {
        std::fprintf(stderr, "the floor page did not load\n");
        return 1;
    }

    const std::string message =
        R"(JSON.stringify({ kind: 'invoke', name: 'store_get', args: { key: 'bench-bridge' } }))";
    std::vector<Channel> channels = {
        {"Vessaro invoke(\"store_get\")",
         "the chrome's bridge → delivery thread → command table → reply from the main thread",
         [&shell](const std::string& body) { return run_in_chrome(shell, body); },
         "window.__VESSARO_SHELL__.invoke('store_get', { key: 'bench-bridge' })"},
        {"Vessaro shell(\"app.info\")",
         "the same bridge, answered by the shell on the main thread (no command table)",
         [&shell](const std::string& body) { return run_in_chrome(shell, body); },
         "window.__VESSARO_SHELL__.shell('app.info', {})"},
        {"floor: bare script-message reply",
         "a handler with reply that answers at once on the main thread",
         [&floor](const std::string& body) { return run_in_floor(floor, body); },
         "window.webkit.messageHandlers.floor.postMessage(" + message + ")"},
        // What the timing method reads for a call that costs next to nothing.
        {"timing check: no call",
         "an await of a settled promise in the floor page: what the timing itself reads",
         [&floor](const std::string& body) { return run_in_floor(floor, body); },
         "Promise.resolve()"},
    };

    // Every channel must work before anything is timed.
    for (const Channel& channel : channels) {
        auto tried = channel.run("return await " + channel.call + ";");
        if (!tried) {
            std::fprintf(stderr, "%s fails: %s\n", channel.name.c_str(), tried.error().c_str());
            return 1;
        }
    }
    auto resolution = run_in_chrome(shell, kResolutionProbe);
    const double resolution_us =
        resolution && resolution->is_number() ? resolution->get<double>() * 1000 : -1;

    std::map<std::string, Series> series;
    const int per_round = options.calls / options.rounds;
    for (int round = -1; round < options.rounds; ++round) {
        for (size_t k = 0; k < channels.size(); ++k) {
            const size_t rotation = round < 0 ? 0 : static_cast<size_t>(round);
            const Channel& channel = channels[(k + rotation) % channels.size()];
            const int count = round < 0 ? options.warmup : per_round;
            auto result = channel.run(timed_loop(channel.call, count));
            Series ignored;
            Series& into = round < 0 ? ignored : series[channel.name];
            if (!result || !into.add_round(*result)) {
                std::fprintf(stderr, "%s failed: %s\n", channel.name.c_str(),
                             result ? "no durations" : result.error().c_str());
                return 1;
            }
        }
    }

    std::printf(
        "Bridge round trip: %d sequential calls per channel in %d interleaved rounds "
        "(after %d warm-up calls each), timed inside the page with performance.now().\n",
        per_round * options.rounds, options.rounds, options.warmup);
    std::printf(
        "The page's clock steps by %.0f µs, so calls are timed in blocks of %d: from a clock "
        "step to the next after the last reply, less a counted spin on the clock (one "
        "turn: %.0f ns).\n",
        resolution_us, kBlock, summarize(series[channels[0].name].turn_ns).median);
    std::printf(
        "Machine: %u CPUs, shared; Xvfb, no GPU; GPU policy \"never\" in both web views.\n\n",
        std::thread::hardware_concurrency());
    std::printf("%s%8s%8s%8s%8s%8s%9s   %s\n",
                label_column("µs per call, mean of 10 in a row", 36).c_str(), "p50", "p90", "p99",
                "max", "mean", "calls/s", "round medians min–max, dropped");
    for (const Channel& channel : channels) {
        const Series& measured = series[channel.name];
        std::vector<double> sorted;
        std::vector<double> medians;
        for (const auto& round : measured.rounds) {
            sorted.insert(sorted.end(), round.begin(), round.end());
            // The spread across rounds shows how much the machine's load moved the figures.
            medians.push_back(summarize(round).median);
        }
        if (sorted.empty()) {
            continue;
        }
        std::sort(sorted.begin(), sorted.end());
        double total = 0;
        for (const double block : sorted) {
            total += block;
        }
        const double mean = total / static_cast<double>(sorted.size());
        const Summary rounds = summarize(medians);
        std::printf("%s%s%s%s%s%s%s   %.0f–%.0f, %zu\n", label_column(channel.name, 36).c_str(),
                    column(percentile(sorted, 50), 0, 8).c_str(),
                    column(percentile(sorted, 90), 0, 8).c_str(),
                    column(percentile(sorted, 99), 0, 8).c_str(),
                    column(sorted.back(), 0, 8).c_str(), column(mean, 0, 8).c_str(),
                    column(1e6 / mean, 0, 9).c_str(), rounds.min, rounds.max,
                    measured.dropped_blocks);
    }
    std::printf("\n%s%8s%8s%8s%8s%8s\n",
                label_column("ms per single call (1 ms grain)", 36).c_str(), "p50", "p90", "p99",
                "p99.9", "max");
    for (const Channel& channel : channels) {
        std::vector<double> sorted = series[channel.name].singles;
        if (sorted.empty()) {
            continue;
        }
        std::sort(sorted.begin(), sorted.end());
        std::printf("%s%s%s%s%s%s\n", label_column(channel.name, 36).c_str(),
                    column(percentile(sorted, 50) / 1000, 0, 8).c_str(),
                    column(percentile(sorted, 90) / 1000, 0, 8).c_str(),
                    column(percentile(sorted, 99) / 1000, 0, 8).c_str(),
                    column(percentile(sorted, 99.9) / 1000, 0, 8).c_str(),
                    column(sorted.back() / 1000, 0, 8).c_str());
    }
    std::printf("\n");
    for (const Channel& channel : channels) {
        std::printf("  %s: %s\n", channel.name.c_str(), channel.description.c_str());
    }
    std::fflush(stdout);

    shell::MainThread::post([&floor] { gtk_widget_destroy(floor.window); });
    // The window must be gone before `floor` goes out of scope.
    auto closed = shell::MainThread::run_sync([] { return true; });
    return closed ? 0 : 1;
}

int run(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with("--calls=")) {
            options.calls = std::atoi(argument.c_str() + 8);
        } else if (argument.starts_with("--rounds=")) {
            options.rounds = std::atoi(argument.c_str() + 9);
        } else if (argument.starts_with("--warmup=")) {
            options.warmup = std::atoi(argument.c_str() + 9);
        } else {
            std::fprintf(stderr,
                         "usage: vessaro-bench-bridge [--calls=N] [--rounds=N] [--warmup=N]\n");
            return 2;
        }
    }
    if (options.rounds <= 0 || options.warmup < kBlock ||
        options.calls % (options.rounds * kBlock) != 0) {
        std::fprintf(stderr, "calls must be a multiple of rounds × %d, warmup at least %d\n",
                     kBlock, kBlock);
        return 2;
    }

    auto setup = app::make_application_setup();
    int status = 1;
    std::thread bench;
    auto started = std::move(setup.on_started);
    setup.on_started = [&, started](shell::Shell& shell) {
        if (started) {
            started(shell);
        }
        bench = std::thread([&status, &shell, options] {
            status = measure(shell, options);
            shell.app.quit();
        });
    };
    auto application = shell::build_application(std::move(setup));
    if (!application) {
        std::fprintf(stderr, "cannot build the browser: %s\n", application.error().c_str());
        return 1;
    }
    char* program[] = {argv[0], nullptr};
    (*application)->run(1, program);
    if (bench.joinable()) {
        bench.join();
    }
    return status;
}

}  // namespace

}  // namespace vessaro::bench

int main(int argc, char** argv) {
    return vessaro::bench::run(argc, argv);
}
