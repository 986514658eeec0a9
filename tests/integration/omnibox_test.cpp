// The omnibox in the running browser, typed into and clicked as a new user does, with the
// service played by the loopback stand-in (devservice/main.mjs): the calculator, the service's
// predictions, choosing rows with keys and the mouse, open tabs, the suggestion panel's
// comings and goings, two windows, and the warm-up of a typed address.
//
// The tests are one walk through the main window, in order: each starts from what the one
// before it left.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "base/config.h"
#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/desktop_input.h"
#include "support/service_standin.h"

namespace vessaro::test {
namespace {

// ---- The service stand-in ----

std::string& origin_text() {
    // The static is built on the first call, so no test depends on initialisation order across
    // files. main writes the origin through the returned reference before the tests run. Lambdas
    // without captures can still reach it, because they call a function and not a local.
    static std::string origin;
    return origin;
}

std::string origin() {
    return origin_text();
}

// The query must arrive already percent-encoded, since nothing is escaped here: "2+2" is passed as
// "2%2B2" and "weather tomorrow" as "weather%20tomorrow".
std::string find_url(const std::string& encoded_query) {
    return origin() + "/find?q=" + encoded_query;
}

// The prediction requests the stand-in has seen, oldest first.
std::vector<Json> prediction_requests() {
    // The order of the log is kept, so a caller can note the size before an action and take
    // everything past that size as the requests the action caused.
    std::vector<Json> found;
    for (const auto& entry : service_standin_log()) {
        if (entry["path"] == "/find/suggest") {
            found.push_back(entry);
        }
    }
    return found;
}

// A request whose query is not a string yields an empty entry instead of being dropped, so the
// result has one entry per request and a comparison with an expected list still notices it.
std::vector<std::string> queries_of(const std::vector<Json>& requests) {
    std::vector<std::string> queries;
    for (const auto& request : requests) {
        queries.push_back(request["query"].is_string() ? request["query"].get<std::string>() : "");
    }
    return queries;
}

// ---- The chrome ----

const std::string kPanel = "omni-main";

// The panel's rows as "title | label", the highlighted one marked with "*".
std::vector<std::string> panel_rows(const std::string& panel = kPanel) {
    // An answer that is not an array gives an empty list, so a caller polling with wait_until
    // simply sees no rows yet. A highlighted calculator row reads "*= 4 | Calculator".
    auto rows = chrome_value(
        "[...document.querySelectorAll('.suggestions-overlay .suggestion')].map((row) => "
        "(row.getAttribute('aria-selected') === 'true' ? '*' : '') + "
        "row.querySelector('.suggestion-title').textContent + ' | ' + "
        "row.querySelector('.suggestion-label').textContent)",
        panel);
    std::vector<std::string> found;
    if (rows.is_array()) {
        for (const auto& row : rows) {
            found.push_back(row.get<std::string>());
        }
    }
    return found;
}

// Parked means moved far off the screen, with both coordinates at -10000 or below. A panel that
// reports no position counts as neither parked nor shown, so !panel_shown() is no substitute for
// this check.
bool panel_parked(const std::string& panel = kPanel) {
    auto position = browser().windows.window_inner_position(panel);
    return position && position->x <= -10000 && position->y <= -10000;
}

bool panel_shown(const std::string& panel = kPanel) {
    auto position = browser().windows.window_inner_position(panel);
    return position && position->x > -10000;
}

// The match is exact, label included. A highlighted row carries a leading "*" and is not found
// under its plain text.
bool has_row(const std::string& row) {
    const auto rows = panel_rows();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// This is the latest navigation recorded, whichever step caused it. Waiting for an address that an
// earlier step already navigated to would succeed at once, so each pick in the walk leads to a
// different query.
std::string last_navigation() {
    auto navigations = commands_named("navigate_tab");
    return navigations.empty() ? "" : navigations.back()["url"].get<std::string>();
}

// Control+L over the main window, then the text typed into the field.
void type_in_omnibox(const std::string& text) {
    // A failed ASSERT leaves only this helper, and the calling test carries on to its own checks.
    // The closing wait compares the whole field, so it also proves that earlier text was replaced
    // and not added to.
    ASSERT_TRUE(activate_window("main"));
    ASSERT_TRUE(focus_address_field());
    type_text(text);
    ASSERT_TRUE(wait_until(
        [&] { return chrome_value("document.querySelector('.address-field')?.value") == text; }));
}

// The middle of the panel's row `index`, on the screen.
std::optional<shell::Point> row_on_screen(int index) {
    // Rows are numbered from 0 here but nth-child counts from 1, so index 0 selects nth-child(1).
    const auto rect = element_rect(
        kPanel, ".suggestions-overlay .suggestion:nth-child(" + std::to_string(index + 1) + ")");
    const auto panel = browser().windows.window_inner_position(kPanel);
    if (!rect || !panel) {
        return std::nullopt;
    }
    // The row's rectangle is relative to the panel's content, so the panel's screen position is
    // added. With the panel at x 100 and a row at x 10 that is 300 wide, the middle is 100 + 10 +
    // 150 = 260.
    return shell::Point{panel->x + rect->x + rect->width / 2,
                        panel->y + rect->y + rect->height / 2};
}

// ---- A raw loopback listener, to see what a warm-up does ----

class RawListener {
public:
    // The zeroed address asks for port 0, which lets the system choose a free port, and
    // getsockname reads the choice back. If bind, listen or getsockname fails, the port stays 0
    // and no thread starts, which is why the test checks the port first.
    RawListener() {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_fd, 8) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int client = accept(m_fd, nullptr, nullptr);
                // A connection accepted once stopping has begun is closed without being counted.
                if (client < 0 || m_stopping) {
                    if (client >= 0) {
                        close(client);
                    }
                    return;
                }
                m_accepted += 1;
                char buffer[256];
                // Only the number of bytes matters, so the contents are discarded. The loop ends
                // when read returns 0 because the peer closed, or -1 on an error.
                for (ssize_t got; (got = read(client, buffer, sizeof buffer)) > 0;) {
                    m_bytes += got;
                }
                close(client);
            }
        });
    }
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;
    ~RawListener() {
        // The order matters: the flag is set before shutdown wakes the blocked accept, so the
        // thread sees it and returns. The descriptor is closed only after the join, since its
        // number could otherwise be reused while the thread still holds it. After a failed set-up
        // there is no thread to join.
        m_stopping = true;
        shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable()) {
            m_thread.join();
        }
        close(m_fd);
    }

    int port() const { return m_port; }
    int accepted() const { return m_accepted; }
    long bytes() const { return m_bytes; }

private:
    int m_fd = -1;
    int m_port = 0;
    // The stop flag and the two counters are shared between the listener's thread and the test's
    // while both run, hence the atomics. The port is plain because it is written before the thread
    // starts.
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_accepted = 0;
    std::atomic<long> m_bytes = 0;
    std::thread m_thread;
};

// ---- The walk ----

TEST(Omnibox, TheFirstKeystrokeShowsItsRowsAndAnExpressionIsCalculatedAndSearched) {
    // The field is expected to have the focus without a click or Control+L. The check that no
    // panel exists yet means this test must come before any other typing.
    ASSERT_TRUE(activate_window("main"));
    ASSERT_TRUE(wait_until([] { return address_field_focused(); }));
    // The panel does not exist yet: the first keystroke creates it, and its rows still arrive.
    ASSERT_FALSE(browser().windows.has_window(kPanel));
    type_text("2");
    EXPECT_TRUE(wait_until([] { return panel_shown() && !panel_rows().empty(); }))
        << panel_rows().size();
    type_text("+2");
    // The result, and no search for the expression: Enter searches it anyway.
    EXPECT_TRUE(wait_until([] {
        const auto rows = panel_rows();
        return !rows.empty() && rows.front() == "= 4 | Calculator" &&
               std::none_of(rows.begin(), rows.end(),
                            [](const std::string& row) { return row.ends_with("Vessaro Find"); });
    })) << testing::PrintToString(panel_rows());
    press_keys("Return");
    // The search arrives as create_tab, not navigate_tab, and the strip then holds that tab alone.
    // The plus sign must be sent as %2B, because a bare one in a query is commonly read as a
    // space.
    EXPECT_TRUE(wait_until([] {
        auto created = commands_named("create_tab");
        return !created.empty() && created.back()["url"] == find_url("2%2B2");
    }));
    EXPECT_TRUE(wait_until([] { return strip() == "*2+2"; })) << strip();
    EXPECT_TRUE(wait_until([] { return panel_parked(); }));
}

TEST(Omnibox, AWordBringsPredictionsWithOneRequestPerPause) {
    const auto before = prediction_requests().size();
    type_in_omnibox("weather");
    EXPECT_TRUE(wait_until([] { return has_row("weather tomorrow | Find"); }))
        << testing::PrintToString(panel_rows());
    EXPECT_EQ(panel_rows().front(), "Find \"weather\" | Vessaro Find");
    const auto requests = prediction_requests();
    // This guards what follows: made holds at least one request, so front() is valid. With 2
    // requests before and 3 now, made is the third alone.
    ASSERT_GT(requests.size(), before);
    const std::vector<Json> made(requests.begin() + static_cast<long>(before), requests.end());
    // The whole list is compared, so a request for a prefix such as "wea" fails the test just as a
    // repeated "weather" does.
    EXPECT_EQ(queries_of(made), std::vector<std::string>{"weather"});
    EXPECT_EQ(made.front()["accept"], "application/json");
    EXPECT_EQ(made.front()["origin"], "vessaro://app");
}

TEST(Omnibox, ArrowsMoveTheHighlightAroundTheRowsAndEnterChoosesIt) {
    // The rows of "weather": the search, then three predictions (the open tab does not match).
    ASSERT_TRUE(wait_until([] { return panel_rows().size() == 4; }))
        << testing::PrintToString(panel_rows());
    // Gives the highlighted row counted from 0, or -1 when none is highlighted.
    const auto highlighted = [] {
        const auto rows = panel_rows();
        for (size_t at = 0; at < rows.size(); ++at) {
            if (rows[at].starts_with("*")) {
                return static_cast<int>(at);
            }
        }
        return -1;
    };
    EXPECT_EQ(highlighted(), -1);
    // With four rows, Up from no highlight lands on the last (3), and Down from there wraps to the
    // first (0). Two more presses reach row 2, "weather tomorrow". Waiting between the steps shows
    // each wrap separately.
    press_keys("Up");
    EXPECT_TRUE(wait_until([&] { return highlighted() == 3; }));
    press_keys("Down");
    EXPECT_TRUE(wait_until([&] { return highlighted() == 0; }));
    press_keys("Down");
    press_keys("Down");
    EXPECT_TRUE(wait_until([&] { return highlighted() == 2; }));
    // The caret stayed at the end of the text.
    EXPECT_EQ(chrome_value("document.querySelector('.address-field').selectionStart"), 7);
    press_keys("Return");
    EXPECT_TRUE(wait_until([] { return last_navigation() == find_url("weather%20tomorrow"); }))
        << last_navigation();
    EXPECT_TRUE(wait_until([] { return !toolbar_revealed() && panel_parked(); }));
}

TEST(Omnibox, AClickOnARowChoosesItWhileTheFieldKeepsTheFocus) {
    type_in_omnibox("cats");
    ASSERT_TRUE(wait_until([] { return has_row("cats and dogs | Find"); }))
        << testing::PrintToString(panel_rows());
    const auto rows = panel_rows();
    const int index = static_cast<int>(std::find(rows.begin(), rows.end(), "cats and dogs | Find") -
                                       rows.begin());
    const auto point = row_on_screen(index);
    ASSERT_TRUE(point);
    // The panel is a window of its own, so the click goes to a point on the screen and not to one
    // inside the main window.
    click_on_screen(*point);
    EXPECT_TRUE(wait_until([] { return last_navigation() == find_url("cats%20and%20dogs"); }))
        << last_navigation();
    // The panel never took the focus from the window.
    EXPECT_EQ(browser().windows.focused_window(), "main");
}

TEST(Omnibox, AnOpenTabRowSwitchesToThatTab) {
    // The strip lists the tabs separated by " | " and marks the active one with "*".
    ASSERT_TRUE(new_tab_with_keys());
    ASSERT_TRUE(wait_until([] { return strip() == "cats and dogs | *New Tab"; })) << strip();
    type_text("second");
    press_keys("Return");
    ASSERT_TRUE(wait_until([] { return strip() == "cats and dogs | *second"; })) << strip();
    type_in_omnibox("dogs");
    ASSERT_TRUE(wait_until([] { return has_row("cats and dogs | Open tab"); }))
        << testing::PrintToString(panel_rows());
    const auto rows = panel_rows();
    const int index = static_cast<int>(
        std::find(rows.begin(), rows.end(), "cats and dogs | Open tab") - rows.begin());
    // The first Down moves from no highlight to row 0, so reaching row index takes index + 1
    // presses: three for row 2.
    for (int step = 0; step <= index; ++step) {
        press_keys("Down");
    }
    press_keys("Return");
    EXPECT_TRUE(wait_until([] { return strip() == "*cats and dogs | second"; })) << strip();
    // Enter must act on the highlighted row and not search for the typed "dogs".
    EXPECT_NE(last_navigation(), find_url("dogs"));
}

TEST(Omnibox, EscapeParksThePanelAResizeMovesItAndAnotherWindowClosesTheList) {
    type_in_omnibox("weather");
    ASSERT_TRUE(wait_until([] { return panel_shown(); }));
    press_keys("Escape");
    EXPECT_TRUE(wait_until([] { return panel_parked() && !toolbar_revealed(); }));

    type_in_omnibox("weather");
    ASSERT_TRUE(wait_until([] { return panel_shown(); }));
    const auto before = browser().windows.window_inner_size(kPanel);
    ASSERT_TRUE(before);
    const auto window = browser().windows.window_inner_size("main");
    ASSERT_TRUE(window);
    browser().windows.set_window_size("main", {window->width - 120, window->height},
                                      shell::Unit::Logical);
    // The panel must follow the window exactly: if the window loses 120 in width, a panel of 900
    // becomes 780.
    EXPECT_TRUE(wait_until([&] {
        auto now = browser().windows.window_inner_size(kPanel);
        return now && now->width == before->width - 120;
    }));
    EXPECT_TRUE(panel_shown());

    // The labels are taken before the window opens, so that the new one can be told from those
    // already there.
    const auto labels = browser().windows.window_labels();
    auto opened =
        invoke_from("main", "open_window", {{"url", find_url("elsewhere")}, {"title", nullptr}});
    ASSERT_TRUE(opened) << opened.error();
    const std::string other = new_browser_window(labels);
    ASSERT_FALSE(other.empty());
    ASSERT_TRUE(activate_window(other));
    EXPECT_TRUE(wait_until([] { return panel_parked(); }));
    // The main window gets its old size back for the tests that follow. The second window stays
    // open on purpose, as the next test looks for it.
    browser().windows.set_window_size("main", *window, shell::Unit::Logical);
}

TEST(Omnibox, APickInOneWindowLeavesTheOtherUnchangedAlsoWhenItsToolbarOpensLater) {
    // Finds the window the previous test left open by its "win-" label. Run alone, this test stops
    // at the assertion below.
    const auto labels = browser().windows.window_labels();
    std::string other;
    for (const auto& label : labels) {
        if (label != "main" && label.starts_with("win-")) {
            other = label;
        }
    }
    ASSERT_FALSE(other.empty());
    const auto other_strip = [&] {
        return chrome_value("document.querySelector('.tab-strip').textContent", other);
    };
    ASSERT_TRUE(wait_until([&] { return other_strip() == "elsewhere"; })) << other_strip();

    type_in_omnibox("weather");
    ASSERT_TRUE(wait_until([] { return has_row("weather radar | Find"); }));
    const auto rows = panel_rows();
    const int index = static_cast<int>(std::find(rows.begin(), rows.end(), "weather radar | Find") -
                                       rows.begin());
    // The pick is sent as a command from the panel, naming the main window as owner, with no key
    // or click involved. The index counts from 0 in the rows just read.
    ASSERT_TRUE(invoke_from(kPanel, "omnibox_pick", {{"owner", "main"}, {"index", index}}));
    EXPECT_TRUE(wait_until([] { return last_navigation() == find_url("weather%20radar"); }));

    // The other window opens its address row afterwards: the pick is not replayed into it.
    ASSERT_TRUE(activate_window(other));
    ASSERT_TRUE(focus_address_field(other));
    EXPECT_EQ(chrome_value("document.querySelector('.address-field').value", other),
              find_url("elsewhere"));
    EXPECT_EQ(other_strip(), "elsewhere");
    press_keys("Escape");
    // Waiting until the window is gone leaves the next test with the main window to type into.
    browser().windows.close_window(other);
    ASSERT_TRUE(wait_until([&] { return !browser().windows.has_window(other); }));
}

TEST(Omnibox, ATypedLoopbackAddressWarmsOneConnectionThatSendsNothing) {
    RawListener listener;
    ASSERT_NE(listener.port(), 0);
    type_in_omnibox("localhost:" + std::to_string(listener.port()));
    // This wait ends at the first connection, so it cannot rule out a second. The exact count is
    // checked only after the rows have come and the panel has been parked.
    EXPECT_TRUE(wait_until([&] { return listener.accepted() >= 1; }));
    ASSERT_TRUE(wait_until([] { return !panel_rows().empty(); }));
    EXPECT_EQ(panel_rows().front(), "Go to localhost | Go");
    // Escape leaves the address unvisited. Enter would navigate there, and the request would show
    // up in the byte count.
    press_keys("Escape");
    ASSERT_TRUE(wait_until([] { return panel_parked(); }));
    EXPECT_EQ(listener.accepted(), 1);
    EXPECT_EQ(listener.bytes(), 0);
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    test::origin_text() = test::start_service_standin();
    if (test::origin_text().empty()) {
        return 1;
    }
    // Works on a copy of the current configuration, so every other setting keeps its value, and
    // installs it before the browser starts.
    Config config = vessaro::config();
    config.service_origin = test::origin();
    config.trust_loopback_hosts = true;
    set_config(config);
    const int status = test::run_browser_tests(argc, argv, test::record_main_chrome);
    test::stop_service_standin();
    return status;
}
