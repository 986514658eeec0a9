// Content blocking's cost, measured on the engine in one process: compiling the shipped block
// list into a fresh filter store and loading it back, beside a one-rule and a 10,000-rule list
// in the same run; the load of a loopback page with 30 subresources none of the rules match,
// in a web view with the shipped filter and one without, loads interleaved; and the main-thread
// time of one apply (removing a content manager's filters and adding the list). Start-up
// ("exec → chrome loaded") is bench/run.sh startup, run before and after the change.
//
//   vessaro-bench-privacy [--runs=15]

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/config.h"
#include "privacy/content_blocking.h"
#include "support/loopback_server.h"
#include "support/stats.h"
#include "support/temp_dir.h"

namespace vessaro::bench {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the main loop until `done` holds.
void spin_until(const std::function<bool()>& done) {
    // The TRUE argument lets each iteration sleep until a source is ready, so `done` has to be
    // turned true by a callback dispatched on the default main context. Without such a callback
    // the wait has no end, as there is no timeout.
    while (!done()) {
        g_main_context_iteration(nullptr, TRUE);
    }
}

// `filter` comes from the load, not the save, and carries a reference that the receiver must
// release.
struct StoreTimes {
    double compile_ms = 0;
    double load_ms = 0;
    WebKitUserContentFilter* filter = nullptr;
};

// Compiles `entries` into a fresh store under `directory`, then loads them back from it.
StoreTimes compile_and_load(const std::string& directory, const std::vector<std::string>& entries) {
    StoreTimes times;
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(directory.c_str());
    const std::string id = privacy::rule_list_identifier(entries);
    const std::string json = privacy::rule_list_json(entries);
    GBytes* bytes = g_bytes_new(json.data(), json.size());
    // One record serves both the save and the load. It can live on the stack because `spin_until`
    // does not return before the callback has written to it.
    struct Wait {
        bool done = false;
        WebKitUserContentFilter* filter = nullptr;
        bool save = true;
    } wait;
    // The unary plus turns the captureless lambda into a plain function pointer that fits
    // GAsyncReadyCallback. Everything it needs therefore travels through `data`, including `save`,
    // which picks the finish call matching the operation that was started.
    const auto finish = +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* waiting = static_cast<Wait*>(data);
        auto* from = WEBKIT_USER_CONTENT_FILTER_STORE(source);
        waiting->filter = waiting->save
                              ? webkit_user_content_filter_store_save_finish(from, result, nullptr)
                              : webkit_user_content_filter_store_load_finish(from, result, nullptr);
        waiting->done = true;
    };
    // The identifier and the JSON are built before the clock starts, so `compile_ms` covers only
    // the asynchronous save and the main loop turns spent waiting for it.
    auto start = Clock::now();
    webkit_user_content_filter_store_save(store, id.c_str(), bytes, nullptr, finish, &wait);
    spin_until([&] { return wait.done; });
    times.compile_ms = ms_since(start);
    // The save hands back a filter of its own, null on failure. It is released here because the
    // caller gets the one read back by the load.
    if (wait.filter) {
        webkit_user_content_filter_unref(wait.filter);
    }
    // `done` must be false again or the next wait would return at once, before the load has
    // finished. The last field switches `finish` to the load's finish call.
    wait = Wait{false, nullptr, false};
    start = Clock::now();
    webkit_user_content_filter_store_load(store, id.c_str(), nullptr, finish, &wait);
    spin_until([&] { return wait.done; });
    times.load_ms = ms_since(start);
    times.filter = wait.filter;
    g_bytes_unref(bytes);
    g_object_unref(store);
    // A failed save is not checked on its own: it shows up here, when the load has nothing to
    // return. The process then ends, so callers can rely on a non-null filter.
    if (!times.filter) {
        std::fprintf(stderr, "the list of %zu entries did not compile\n", entries.size());
        std::exit(1);
    }
    return times;
}

// Loads `url` in the web view and answers the time from the request to the load's end.
double timed_load(WebKitWebView* view, const std::string& url) {
    bool finished = false;
    // Connected before the request so that no event can be missed. The handler writes to the local
    // `finished`, so it has to be disconnected before this function returns, or the view's next
    // load would write to a dead stack slot.
    const gulong handler = g_signal_connect(
        view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
            // WebKit also emits this event after a failed load, so an error ends the wait too and
            // is timed like a success.
            if (event == WEBKIT_LOAD_FINISHED) {
                *static_cast<bool*>(data) = true;
            }
        }),
        &finished);
    const auto start = Clock::now();
    webkit_web_view_load_uri(view, url.c_str());
    spin_until([&] { return finished; });
    g_signal_handler_disconnect(view, handler);
    return ms_since(start);
}

// The range is cut to six characters, not rounded: 12.345678 prints as 12.345 and 1234.567890 as
// 1234.5.
void print(const char* what, const Summary& summary, const char* unit) {
    std::printf("%s %s %s %s  (n=%zu)\n", label_column(what, 44).c_str(),
                column(summary.median, 2, 9).c_str(),
                column("[" + std::to_string(summary.min).substr(0, 6) + " – " +
                           std::to_string(summary.max).substr(0, 6) + "]",
                       22)
                    .c_str(),
                unit, summary.count);
}

int run(int argc, char** argv) {
    int runs = 15;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--runs=")) {
            // Skips the seven characters of "--runs=". Text that is not a number reads as 0 and is
            // raised to 3, as is --runs=1.
            runs = std::max(3, std::atoi(arg.c_str() + 7));
        }
    }
    gtk_init(&argc, &argv);
    test::TempDir stores("bench-privacy");

    std::vector<std::string> ten_thousand;
    for (int i = 0; i < 10'000; ++i) {
        ten_thousand.push_back("tracker" + std::to_string(i) + ".example");
    }
    struct List {
        const char* name;
        std::vector<std::string> entries;
        std::vector<double> compile;
        std::vector<double> load;
    };
    std::vector<List> lists = {{"one rule", {"ads.example"}, {}, {}},
                               {"shipped list (170)", shipped_block_list(), {}, {}},
                               {"10,000 rules", ten_thousand, {}, {}}};
    WebKitUserContentFilter* shipped = nullptr;
    for (int round = 0; round < runs; ++round) {
        // Each round measures all the lists in turn, so slow drift in the machine's speed spreads
        // over them instead of falling on one.
        for (auto& list : lists) {
            // The round and the entry count name the directory, such as "3-10000", so no compile
            // meets an earlier result. Lists must differ in length to keep their directories
            // apart.
            const std::string dir = (stores.path() / (std::to_string(round) + "-" +
                                                      std::to_string(list.entries.size())))
                                        .string();
            StoreTimes times = compile_and_load(dir, list.entries);
            list.compile.push_back(times.compile_ms);
            list.load.push_back(times.load_ms);
            // The shipped list is recognised by its length, so this number and the label above go
            // together with the size of `shipped_block_list()`. The first round's filter is kept
            // for the page loads; later ones are released.
            if (list.entries.size() == 170 && !shipped) {
                shipped = times.filter;
            } else {
                webkit_user_content_filter_unref(times.filter);
            }
        }
    }
    std::printf("Rule lists (compiled into a fresh store, then loaded from it), ms:\n");
    for (const auto& list : lists) {
        print((std::string("  compile ") + list.name).c_str(), summarize(list.compile), "ms");
        print((std::string("  load    ") + list.name).c_str(), summarize(list.load), "ms");
    }

    // A page with 30 subresources on its own host, which no rule matches.
    test::LoopbackServer server(test::LoopbackServer::Caching::NoStore);
    std::string page = "<!doctype html><title>Thirty</title>";
    for (int i = 0; i < 30; ++i) {
        const std::string path = "/res" + std::to_string(i) + ".js";
        server.set(path, {200, "text/javascript", "window.n = (window.n || 0) + 1;", {}});
        page += "<script src=\"" + path + "\"></script>";
    }
    server.set_html("/thirty", page);
    GtkWidget* window = gtk_offscreen_window_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    // Both views share this context and differ only in their content manager, which keeps the
    // filter the one intended difference between them.
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    WebKitUserContentManager* with_filter = webkit_user_content_manager_new();
    webkit_user_content_manager_add_filter(with_filter, shipped);
    WebKitUserContentManager* without = webkit_user_content_manager_new();
    auto* filtered = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                  "user-content-manager", with_filter, nullptr));
    auto* bare = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", without, nullptr));
    gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(filtered), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(bare), TRUE, TRUE, 0);
    gtk_widget_set_size_request(window, 800, 600);
    gtk_widget_show_all(window);
    const std::string url = server.url("/thirty");
    // One warm-up load each: the web processes start.
    timed_load(filtered, url);
    timed_load(bare, url);
    std::vector<double> filtered_ms, bare_ms;
    // With 15 runs this makes 30 rounds, so 30 samples per view. Even rounds load the filtered
    // view first and odd rounds the bare one, so each goes first 15 times and neither gains from
    // its place.
    for (int round = 0; round < runs * 2; ++round) {
        if (round % 2 == 0) {
            filtered_ms.push_back(timed_load(filtered, url));
            bare_ms.push_back(timed_load(bare, url));
        } else {
            bare_ms.push_back(timed_load(bare, url));
            filtered_ms.push_back(timed_load(filtered, url));
        }
    }
    std::printf("Loopback page with 30 subresources no rule matches, load ms:\n");
    print("  shipped filter attached", summarize(filtered_ms), "ms");
    print("  no filter", summarize(bare_ms), "ms");

    std::vector<double> apply_us;
    // 15 runs give 300 samples. The main loop does not turn between the two calls, so only their
    // synchronous part is timed. Removing the filters cannot free `shipped`, since this function
    // still holds its own reference.
    for (int round = 0; round < runs * 20; ++round) {
        const auto start = Clock::now();
        webkit_user_content_manager_remove_all_filters(with_filter);
        webkit_user_content_manager_add_filter(with_filter, shipped);
        apply_us.push_back(ms_since(start) * 1000.0);
    }
    std::printf("One apply on the main thread (remove all filters, add the list):\n");
    print("  apply", summarize(apply_us), "µs");

    // Destroying the window takes down the box and both web views with it, before the references
    // to their managers and context are dropped.
    gtk_widget_destroy(window);
    g_object_unref(with_filter);
    g_object_unref(without);
    g_object_unref(context);
    webkit_user_content_filter_unref(shipped);
    return 0;
}

}  // namespace

}  // namespace vessaro::bench

int main(int argc, char** argv) {
    return vessaro::bench::run(argc, argv);
}
