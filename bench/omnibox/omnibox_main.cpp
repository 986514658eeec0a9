// The omnibox: from a key to the suggestion panel's first frame that shows the new rows, in
// the running browser with 10 open tabs and 25 recents, over a typed sequence ("a", "ar", …,
// "article", repeated). Beside it, measured the same way in the same run and interleaved, the
// floor: a bare WebKitGTK window in this process whose page draws the same rows from its own
// input handler.
//
// A key is a synthetic input event dispatched in the page (the field's text set, then "input"),
// stamped with the page's clock (performance.timeOrigin + performance.now(), which all web
// processes share with the wall clock). The frame is the animation frame that follows the DOM
// change putting the expected first row in place, seen by a MutationObserver in the panel page
// (and in the floor's page). In the browser the split is key → the panel page receiving
// "omnibox://render" with those rows → that frame. The first keystroke, which creates the
// panel, is timed apart (to the panel page's first contentful paint).
//
//   vessaro-bench-omnibox [--rounds=15]

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/config.h"
#include "shell/main_thread.h"
#include "support/browser_harness.h"
#include "support/desktop_input.h"
#include "support/loopback_server.h"
#include "support/report.h"
#include "support/stats.h"

namespace vessaro::test {
namespace {

int g_rounds = 15;
constexpr const char* kWord = "article";
const std::string kPanel = "omni-main";

// Records, in a page, the animation frames that follow DOM changes (time and first row title)
// and, where the bridge exists, the arrival of renders (time and first row title).
constexpr const char* kProbe = R"((() => {
  if (window.__probe) return true;
  const probe = window.__probe = { frames: [], renders: [] };
  const now = () => performance.timeOrigin + performance.now();
  new MutationObserver(() => requestAnimationFrame((ts) => {
    const first = document.querySelector('.suggestion-title');
    probe.frames.push([performance.timeOrigin + ts, first ? first.textContent : '']);
  })).observe(document.documentElement, { subtree: true, childList: true, characterData: true });
  window.__VESSARO_SHELL__?.listen('omnibox://render', (e) => {
    const first = e.payload?.items?.[0]?.title;
    probe.renders.push([now(), typeof first === 'string' ? first : '']);
  });
  return true;
})())";

// Sets a field's text and dispatches "input", as typing does; answers the page's time.
std::string type_script(const std::string& selector, const std::string& text) {
    return "(() => { const f = document.querySelector(" + to_json_text(Json(selector)) +
           "); const t0 = performance.timeOrigin + performance.now();"
           " Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(f, " +
           to_json_text(Json(text)) +
           "); f.dispatchEvent(new Event('input', { bubbles: true })); return t0; })()";
}

// The first recorded [time, title] at or after `since` whose title is `title`; 0 when none.
double first_with(const Json& records, double since, const std::string& title) {
    if (records.is_array()) {
        for (const auto& record : records) {
            if (record[0].get<double>() >= since && record[1] == title) {
                return record[0].get<double>();
            }
        }
    }
    return 0;
}

// ---- The floor: a bare window with one web view, in this process ----

struct Floor {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
};

Floor& floor_view() {
    static Floor floor;
    return floor;
}

constexpr const char* kFloorPage = R"(<!doctype html><meta charset="utf-8">
<style>
body { margin: 0; font: 13px system-ui, sans-serif; }
.list { display: flex; flex-direction: column; padding: 6px; }
.suggestion { display: flex; align-items: center; gap: 10px; height: 44px; padding: 7px 10px;
  border-radius: 7px; }
.icon { width: 15px; height: 15px; border-radius: 50%; border: 1.5px solid #64748b; }
.text { flex: 1; min-width: 0; display: flex; flex-direction: column; line-height: 15px; }
.suggestion-title, .sub { overflow: hidden; white-space: nowrap; text-overflow: ellipsis; }
.sub { font-size: 11.5px; color: #64748b; }
.label { font-size: 10.5px; letter-spacing: .06em; text-transform: uppercase; color: #64748b; }
</style>
<input id="field"><div class="list" role="listbox"></div>
<script>
window.__rows = {};
const list = document.querySelector('.list');
document.getElementById('field').addEventListener('input', (event) => {
  const rows = window.__rows[event.target.value] || [];
  list.replaceChildren(...rows.slice(0, 8).map(([title, subtitle, label]) => {
    const row = document.createElement('div');
    row.className = 'suggestion';
    row.innerHTML = '<span class="icon"></span><span class="text"><span class="suggestion-title">'
      + '</span><span class="sub"></span></span><span class="label"></span>';
    row.querySelector('.suggestion-title').textContent = title;
    row.querySelector('.sub').textContent = subtitle;
    row.querySelector('.label').textContent = label;
    return row;
  }));
});
</script>)";

void open_floor() {
    shell::MainThread::run_sync([] {
        auto& floor = floor_view();
        floor.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(floor.window), 900, 380);
        WebKitSettings* settings = webkit_settings_new();
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        floor.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings));
        g_object_unref(settings);
        gtk_container_add(GTK_CONTAINER(floor.window), GTK_WIDGET(floor.view));
        webkit_web_view_load_html(floor.view, kFloorPage, "http://127.0.0.1/");
        gtk_widget_show_all(floor.window);
        return true;
    });
}

void close_floor() {
    shell::MainThread::run_sync([] {
        gtk_widget_destroy(floor_view().window);
        return true;
    });
}

Json floor_eval(const std::string& script) {
    auto answer = std::make_shared<std::promise<Json>>();
    auto result = answer->get_future();
    shell::MainThread::post([script, answer] {
        webkit_web_view_evaluate_javascript(
            floor_view().view, script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* done, gpointer data) {
                auto* promise = static_cast<std::shared_ptr<std::promise<Json>>*>(data);
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view),
                                                                             done, nullptr);
                Json json;
                if (value) {
                    char* text = jsc_value_to_json(value, 0);
                    json = text ? Json::parse(text, nullptr, false) : Json();
                    g_free(text);
                    g_object_unref(value);
                }
                (*promise)->set_value(json);
                delete promise;
            },
            new std::shared_ptr<std::promise<Json>>(answer));
    });
    return result.wait_for(15s) == std::future_status::ready ? result.get() : Json();
}

Json browser_eval(const std::string& label, const std::string& script) {
    auto value = eval(label, script, 15s);
    return value ? *value : Json();
}

// ---- One key, measured ----

struct Sample {
    double to_render = 0;
    double to_frame = 0;
};

// The panel's rows as [title, subtitle, label], to hand the floor.
Json panel_rows() {
    return browser_eval(kPanel,
                        "[...document.querySelectorAll('.suggestions-overlay .suggestion')].map("
                        "(r) => [r.querySelector('.suggestion-title').textContent, "
                        "r.querySelector('.suggestion-subtitle')?.textContent ?? '', "
                        "r.querySelector('.suggestion-label').textContent])");
}

std::optional<Sample> browser_key(const std::string& text) {
    const std::string expected = "Find \"" + text + "\"";
    const Json t0 = browser_eval("main", type_script(".address-field", text));
    if (!t0.is_number()) {
        return std::nullopt;
    }
    const double start = t0.get<double>();
    double frame = 0;
    double render = 0;
    wait_until([&] {
        const Json probe = browser_eval(kPanel, "window.__probe");
        render = first_with(probe["renders"], start, expected);
        frame = first_with(probe["frames"], start, expected);
        return render > 0 && frame > 0;
    });
    if (frame == 0) {
        return std::nullopt;
    }
    return Sample{render - start, frame - start};
}

std::optional<double> floor_key(const std::string& text, const Json& rows) {
    floor_eval("window.__rows[" + to_json_text(Json(text)) + "] = " + to_json_text(rows) +
               "; true");
    const std::string expected = rows.empty() ? "" : rows[0][0].get<std::string>();
    const Json t0 = floor_eval(type_script("#field", text));
    if (!t0.is_number()) {
        return std::nullopt;
    }
    double frame = 0;
    wait_until([&] {
        frame = first_with(floor_eval("window.__probe")["frames"], t0.get<double>(), expected);
        return frame > 0;
    });
    return frame > 0 ? std::optional<double>(frame - t0.get<double>()) : std::nullopt;
}

void print_percentiles(const std::string& label, std::vector<double> samples) {
    if (samples.empty()) {
        std::printf("  %s (no samples)\n", bench::label_column(label, bench::kLabelWidth).c_str());
        return;
    }
    std::sort(samples.begin(), samples.end());
    std::printf("  %s%s%s%s ms  (n=%zu)\n", bench::label_column(label, bench::kLabelWidth).c_str(),
                bench::column(bench::percentile(samples, 50), 1, 10).c_str(),
                bench::column(bench::percentile(samples, 90), 1, 10).c_str(),
                bench::column(samples.back(), 1, 10).c_str(), samples.size());
}

TEST(OmniboxBench, KeyToPanelFrameBesideAFloor) {
    LoopbackServer server;
    for (int n = 1; n <= 25; ++n) {
        server.set_html("/article/" + std::to_string(n), "<!doctype html><title>Article " +
                                                             std::to_string(n) + "</title><p>" +
                                                             std::to_string(n));
    }
    ASSERT_TRUE(wait_for_chrome("main"));
    ASSERT_TRUE(activate_window("main"));
    const auto tab_count = [] {
        const Json count =
            browser_eval("main", "document.querySelectorAll('.tab-strip [role=tab]').length");
        return count.is_number() ? count.get<int>() : -1;
    };
    ASSERT_TRUE(wait_until([&] { return tab_count() == 1; }));
    ASSERT_TRUE(activate_window("main"));
    ASSERT_TRUE(wait_until([] {
        return browser_eval("main", "document.activeElement?.className") == Json("address-field");
    }));
    // The first keystroke after start creates the panel (the start tab's empty field has no
    // rows yet): to the panel page's first contentful paint.
    ASSERT_FALSE(browser().windows.has_window(kPanel));
    const Json first_t0 = browser_eval("main", type_script(".address-field", "a"));
    ASSERT_TRUE(first_t0.is_number());
    double first_paint = 0;
    wait_until([&] {
        const Json paint = browser_eval(
            kPanel,
            "(() => { const p = performance.getEntriesByName('first-contentful-paint')[0];"
            " return p && document.querySelector('.suggestion-title') ?"
            " performance.timeOrigin + p.startTime : 0; })()");
        first_paint = paint.is_number() ? paint.get<double>() : 0;
        return first_paint > 0;
    });
    browser_eval("main", type_script(".address-field", ""));

    // 25 pages opened as links bring them (25 recents), then all but 10 of them closed.
    for (int n = 1; n <= 25; ++n) {
        const int before = tab_count();
        browser().events.emit_to("main", "tab://open-new",
                                 Json(server.url("/article/" + std::to_string(n))));
        ASSERT_TRUE(wait_until([&] { return tab_count() == before + 1; }));
    }
    while (tab_count() > 10) {
        const int before = tab_count();
        browser().events.emit_to("main", "menu://action", Json("close_tab"));
        ASSERT_TRUE(wait_until([&] { return tab_count() == before - 1; }));
    }
    open_floor();
    ASSERT_TRUE(wait_until([] {
        return floor_eval("!!document.getElementById('field')") == Json(true) &&
               floor_eval(kProbe) == Json(true);
    }));
    ASSERT_TRUE(activate_window("main"));
    browser().events.emit_to("main", "menu://action", Json("focus_address"));
    ASSERT_TRUE(wait_until([] {
        return browser_eval("main", "document.activeElement?.className") == Json("address-field");
    }));

    ASSERT_TRUE(wait_until([] { return browser_eval(kPanel, kProbe) == Json(true); }));

    // The rows each text brings, read from the panel once, for the floor to draw.
    std::map<std::string, Json> rows_for;
    std::vector<double> to_render, to_frame, render_to_frame, floor_frame;
    const std::string word = kWord;
    for (int round = 0; round < g_rounds; ++round) {
        for (size_t length = 1; length <= word.size(); ++length) {
            const std::string text = word.substr(0, length);
            // Every key replaces the text: "a" after "article" is a key like the others.
            const auto measure_browser = [&] {
                if (const auto sample = browser_key(text)) {
                    to_render.push_back(sample->to_render);
                    to_frame.push_back(sample->to_frame);
                    render_to_frame.push_back(sample->to_frame - sample->to_render);
                }
                if (!rows_for.contains(text)) {
                    rows_for[text] = panel_rows();
                }
            };
            const auto measure_floor = [&] {
                if (const auto sample = floor_key(text, rows_for[text])) {
                    floor_frame.push_back(*sample);
                }
            };
            // Interleaved, the order swapping every round (the first round reads the rows).
            if (round % 2 == 0) {
                measure_browser();
                measure_floor();
            } else {
                measure_floor();
                measure_browser();
            }
        }
    }
    close_floor();

    std::printf("\nomnibox: key → panel frame with the new rows (10 tabs, 25 recents, %d rounds)\n",
                g_rounds);
    std::printf("%s%10s%10s%10s\n", bench::label_column("", bench::kLabelWidth + 2).c_str(), "p50",
                "p90", "max");
    print_percentiles("first keystroke (creates the panel)",
                      {first_paint - first_t0.get<double>()});
    print_percentiles("Vessaro: key → frame", to_frame);
    print_percentiles("  key → omnibox_render reaches the panel", to_render);
    print_percentiles("  omnibox_render → frame", render_to_frame);
    print_percentiles("floor: key → frame (same rows, own handler)", floor_frame);
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            vessaro::test::g_rounds = std::max(1, std::atoi(argv[i] + 9));
        }
    }
    // Predictions go to a port that refuses them at once: the rows are the typed text's own.
    vessaro::Config config = vessaro::config();
    config.service_origin = "http://127.0.0.1:1";
    config.trust_loopback_hosts = true;
    vessaro::set_config(config);
    return vessaro::test::run_browser_tests(argc, argv);
}
