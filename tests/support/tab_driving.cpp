/*
 * Drives tabs of the running browser from a test and reads back what they did. Commands go to the
 * shell through `invoke_from`, scripts run in the page or in the shell's world, and waits repeat a
 * check until it holds or time runs out. `collect_events` must come before the functions that read
 * events, since it installs the listeners and their lists. Work for the engine view or the filter
 * store is handed over with a promise and waited for.
 */
#include "support/tab_driving.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <sstream>

#include "privacy/content_blocking.h"
#include "shell/native_web_view.h"

namespace vessaro::test {

namespace {

const char* const kEvents[] = {"tab://lifecycle",    "tab://open-new",   "tab://find-result",
                               "vessaro://identity", "tab://page-click", "tab://download"};

// Where the desktop handler of mail and phone links writes the URLs it is given.
}  // namespace

// Finds the web processes that descend from this one. It takes two passes because /proc may list a
// child before the parents that link it to us.
std::set<pid_t> web_processes() {
    namespace fs = std::filesystem;
    std::map<pid_t, pid_t> parents;
    std::set<pid_t> web;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(),
                                         [](unsigned char c) { return std::isdigit(c); })) {
            continue;
        }
        const pid_t pid = std::stoi(name);
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("PPid:", 0) == 0) {
                // The rest of the line is white space and a number; `stoi` skips the white space,
                // so a parent of 812 is read as 812.
                parents[pid] = std::stoi(line.substr(5));
            }
        }
        std::ifstream command_line(entry.path() / "cmdline");
        std::string program;
        std::getline(command_line, program, '\0');
        if (fs::path(program).filename() == "WebKitWebProcess") {
            web.insert(pid);
        }
    }
    std::set<pid_t> mine;
    for (pid_t pid : web) {
        // Climbs from child to parent, so processes started through a launcher count too: 900,
        // whose parent 850 has us as its parent, is ours after two steps. The walk ends at a
        // process with no entry, such as the parent 0 of process 1.
        for (auto up = parents.find(pid); up != parents.end(); up = parents.find(up->second)) {
            if (up->second == getpid()) {
                mine.insert(pid);
                break;
            }
        }
    }
    return mine;
}

std::filesystem::path external_log() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return std::filesystem::path(runtime ? runtime : "/tmp") / "vessaro-external.log";
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

Json bounds(double x, double y, double width, double height) {
    return Json{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

// Collects the events a chrome page receives, by name, in arrival order.
void collect_events(const std::string& chrome) {
    ASSERT_TRUE(wait_for_chrome(chrome));
    std::string script = "(() => { window.__seen = window.__seen || {};";
    // An event that already has its list is skipped, so a second call neither clears what was seen
    // nor receives each event twice.
    for (const char* name : kEvents) {
        script += std::string("if (!window.__seen['") + name + "']) { window.__seen['" + name +
                  "'] = []; window.__VESSARO_SHELL__.listen('" + name +
                  "', (e) => window.__seen['" + name + "'].push(e.payload)); }";
    }
    script += "return true; })()";
    ASSERT_TRUE(eval(chrome, script));
}

Json events(const std::string& chrome, const std::string& name) {
    // The name goes in as a JSON string, which is also a script literal. A failed call or a
    // missing list gives an empty array too, so an empty result alone does not prove that anything
    // was listening.
    auto seen = eval(chrome, "window.__seen[" + to_json_text(name) + "]");
    return seen && seen->is_array() ? *seen : Json::array();
}

// The lifecycle payloads of one tab.
std::vector<Json> lifecycle(const std::string& id, const std::string& chrome) {
    std::vector<Json> mine;
    for (const auto& payload : events(chrome, "tab://lifecycle")) {
        if (payload.value("tabId", "") == id) {
            mine.push_back(payload);
        }
    }
    return mine;
}

std::vector<std::string> phases(const std::string& id, const std::string& chrome) {
    std::vector<std::string> result;
    for (const auto& payload : lifecycle(id, chrome)) {
        result.push_back(payload.value("phase", ""));
    }
    return result;
}

bool has_ready_with(const std::string& id, const std::string& member, const std::string& value) {
    for (const auto& payload : lifecycle(id)) {
        // Looks at every "ready" so far, so one from an earlier load can satisfy it.
        if (payload.value("phase", "") == "ready" && payload.value(member, "") == value) {
            return true;
        }
    }
    return false;
}

Result<Json> create_tab(const std::string& id, const std::string& url, const std::string& chrome,
                        Json area) {
    return invoke_from(
        "main", "create_tab",
        {{"chrome", chrome}, {"id", id}, {"url", url}, {"bounds", area}, {"incognito", false}});
}

Json in_tab(const std::string& id, const std::string& script) {
    auto value = eval("tab-" + id, script, 5s);
    // An error becomes text in angle brackets, so a comparison fails and shows the reason.
    return value ? *value : Json("<" + value.error() + ">");
}

Json in_shell_world(const std::string& id, const std::string& script) {
    auto value = eval_in_shell_world("tab-" + id, script, 5s);
    return value ? *value : Json("<" + value.error() + ">");
}

bool page_is(const std::string& id, const std::string& script, const Json& expected,
             std::chrono::milliseconds timeout) {
    // An error counts as not yet equal, so a page that cannot answer for a moment is asked again.
    return wait_until([&] { return in_tab(id, script) == expected; }, timeout);
}

// Waits until the tab shows the page at `path` (a new tab starts on an empty document).
bool loaded(const std::string& id, const std::string& path) {
    // Only the path is compared, so `path` must carry no query or fragment.
    return page_is(id, "document.readyState + ' ' + location.pathname", "complete " + path);
}

// Runs `work` on the main thread with the tab's engine view, after everything asked of the
// shell before; false when the tab is missing or the time ran out.
bool with_tab_view(const std::string& id, std::function<void(WebKitWebView*)> work) {
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    // `done` is moved in, leaving the queued work as the promise's only owner. If the shell drops
    // the work, the promise is destroyed unset and `get` throws, with no need to wait out the
    // time.
    shell::with_native_web_view(
        application(), "tab-" + id,
        [work = std::move(work), done = std::move(done)](WebKitWebView* view) {
            work(view);
            done->set_value();
        });
    if (finished.wait_for(15s) != std::future_status::ready) {
        // The work may still run after this, so whatever it refers to must outlive the call.
        return false;
    }
    try {
        finished.get();
        return true;
    } catch (const std::future_error&) {
        return false;  // The shell dropped the work: no web view has the label.
    }
}

void close(const std::string& id) {
    ASSERT_TRUE(invoke_from("main", "close_tab", {{"id", id}}));
    // The command's answer is not taken as proof that the view is gone.
    ASSERT_TRUE(wait_until([&] { return !browser().web_views.has_web_view("tab-" + id); }));
}

// Wraps `querySelectorAll` to note the time of each call whose selector contains "icon", then
// makes the real call. The guard keeps a second run from wrapping the wrapper and counting twice.
std::string watch_polls_script() {
    return R"((() => {
        if (!window.__polls) {
            window.__polls = [];
            const real = Document.prototype.querySelectorAll;
            Document.prototype.querySelectorAll = function (selectors) {
                if (typeof selectors === 'string' && selectors.indexOf('icon') !== -1) {
                    window.__polls.push(performance.now());
                }
                return real.call(this, selectors);
            };
        }
        return true;
    })())";
}

bool watch_polls(const std::string& id) {
    // Set in the shell's world because each script world has its own `Document.prototype`; a
    // wrapper in the page's world would miss calls made here.
    return in_shell_world(id, watch_polls_script()) == true;
}

int polls_seen(const std::string& id) {
    // -1 tells a page that is not watched from one with no polls yet.
    const Json seen = in_shell_world(id, "window.__polls ? window.__polls.length : -1");
    return seen.is_number() ? seen.get<int>() : -1;
}

bool polls_pass(const std::string& id, int count) {
    const int now = polls_seen(id);
    // Counts from the present number: with 3 seen and a `count` of 2 it waits for 5. An unwatched
    // tab fails at once.
    return now >= 0 && wait_until([&] { return polls_seen(id) >= now + count; }, 30s);
}

const char* const kRecordedSchemes[] = {"mailto", "tel", "sms", "javascript", "data", "vessaro"};

// A desktop handler that only writes down what it was given, as the default for mail, phone and
// message links, and for kinds the browser must never hand to the desktop.
void install_recording_link_handler() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    // Without both variables nothing is written, so the settings in the default directories stay
    // as they are.
    if (!data || !config_home) {
        return;
    }
    namespace fs = std::filesystem;
    const fs::path applications = fs::path(data) / "applications";
    fs::create_directories(applications);
    fs::create_directories(config_home);
    const fs::path recorder = fs::path(data) / "record-link.sh";
    // The temporary closes the file at the end of the statement, so the script is complete before
    // it is made executable. It appends its first argument to the log as one line.
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << external_log().string()
                            << "'\n";
    fs::permissions(recorder, fs::perms::owner_all);
    std::ofstream entry(applications / "vessaro-test-links.desktop");
    entry << "[Desktop Entry]\nType=Application\nName=Link recorder\nNoDisplay=true\nExec="
          << recorder.string() << " %u\nMimeType=";
    std::ofstream defaults(fs::path(config_home) / "mimeapps.list");
    defaults << "[Default Applications]\n";
    for (const char* scheme : kRecordedSchemes) {
        // "mailto" adds "x-scheme-handler/mailto;" to the types the entry handles and a line to
        // the defaults that makes this entry the preferred one.
        entry << "x-scheme-handler/" << scheme << ";";
        defaults << "x-scheme-handler/" << scheme << "=vessaro-test-links.desktop\n";
    }
    entry << "\n";
}

// A PNG of one colour, `size` pixels square.
std::string solid_png(int size, double red, double green, double blue) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, red, green, blue);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string png;
    // Cairo delivers the file in pieces, so the callback appends each to `png`.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* out, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(surface);
    return png;
}

Result<void> prepare_in_store(const std::vector<std::string>& entries) {
    // Shared with the callback, so an answer that comes after the timeout still finds a promise to
    // set.
    auto answer = std::make_shared<std::promise<Result<void>>>();
    auto future = answer->get_future();
    browser().filters.prepare_filter(privacy::rule_list_identifier(entries),
                                     privacy::rule_list_json(entries),
                                     [answer](Result<void> done) { answer->set_value(done); });
    if (future.wait_for(60s) != std::future_status::ready) {
        return Error{"no answer from the filter store"};
    }
    return future.get();
}

}  // namespace vessaro::test
