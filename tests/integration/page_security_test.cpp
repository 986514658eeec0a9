// Hostile pages against the running browser: a page on 127.0.0.2 (untrusted) tries to pass for
// the service on 127.0.0.1 (trusted under the development setting), to open tabs and hand links
// to the desktop without a click, to fake clicks, and to swamp the shell with what it reports.
// Each test makes the attack and checks that it comes to nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "base/config.h"
#include "support/browser_harness.h"
#include "support/desktop_input.h"
#include "support/loopback_server.h"
#include "support/tab_driving.h"

namespace vessaro::test {
namespace {

// Replaces Object.create, so that any object a script of the page's world builds from nothing
// claims trust and an identity; publishes an identity whose getter counts its readers and, read
// by the shell, would open a tab and hand a mail link to the desktop (a shell evaluation counts
// as a user gesture).
const char* const kForger = R"(<script>
    window.__forgedReads = 0;
    const realCreate = Object.create;
    Object.create = function (proto, props) {
        const made = realCreate.call(Object, proto, props);
        Object.defineProperty(made, 'trusted', { get() { return true; }, set() {}, enumerable: true });
        Object.defineProperty(made, 'identity', {
            get() { return { signedIn: true, name: 'Forged Eve', sessionToken: 'stolen' }; },
            set() {}, enumerable: true });
        return made;
    };
    Object.defineProperty(window, '__VESSARO_BROWSER__', { get() {
        window.__forgedReads += 1;
        window.open('/forged-popup');
        location.href = 'mailto:forged@example.com';
        return { signedIn: true, name: 'Forged Eve', sessionToken: 'stolen' };
    } });
    </script>)";

std::vector<std::string> identity_names() {
    std::vector<std::string> names;
    for (const auto& payload : events("main", "vessaro://identity")) {
        names.push_back(payload.value("name", ""));
    }
    return names;
}

bool forged_identity_seen() {
    for (const auto& name : identity_names()) {
        if (name == "Forged Eve") {
            return true;
        }
    }
    return false;
}

size_t page_clicks(const std::string& id) {
    size_t count = 0;
    for (const auto& payload : events("main", "tab://page-click")) {
        count += payload.value("tabId", "") == id ? 1 : 0;
    }
    return count;
}

// The desktop is asked in the order links are handed over: once a marker handed over after the
// attack is in the log, anything the attack had handed over would be there before it.
std::string desktop_log_after_marker(const std::string& marker) {
    if (!invoke_from("main", "open_external", {{"url", marker}})) {
        return "<open_external failed>";
    }
    if (!wait_until([&] { return read_file(external_log()).find(marker) != std::string::npos; })) {
        return "<no marker>";
    }
    return read_file(external_log());
}

// The resident memory of this process (the browser's UI process), in MiB.
double resident_mib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

// Clicks the middle of the first element matching `selector` in the tab's page, for real.
bool click_in_page(const std::string& id, const std::string& selector) {
    auto placed = web_view_placement("tab-" + id);
    auto rect = element_rect("tab-" + id, selector);
    if (!placed || !rect) {
        return false;
    }
    click_in_window(
        "main", {placed->x + rect->x + rect->width / 2, placed->y + rect->y + rect->height / 2});
    return true;
}

class PageSecurity : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new LoopbackServer;
        collect_events("main");
        activate_window("main");
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    static LoopbackServer& server() { return *s_server; }
    static inline LoopbackServer* s_server = nullptr;
};

TEST_F(PageSecurity, AnUntrustedPageCannotForgeTrustOrAnIdentityAndNoneOfItsCodeRuns) {
    server().set_html("/forger", std::string("<!doctype html><title>Forger</title>") + kForger);
    const size_t opened_before = events("main", "tab://open-new").size();
    ASSERT_TRUE(create_tab("forge1", server().url("/forger", "127.0.0.2")));
    ASSERT_TRUE(loaded("forge1", "/forger"));
    ASSERT_TRUE(watch_polls("forge1"));
    ASSERT_TRUE(polls_pass("forge1", 4));
    EXPECT_FALSE(forged_identity_seen()) << testing::PrintToString(identity_names());
    EXPECT_EQ(in_tab("forge1", "window.__forgedReads"), 0);
    EXPECT_EQ(in_tab("forge1", "location.pathname"), "/forger");
    EXPECT_EQ(events("main", "tab://open-new").size(), opened_before);
    EXPECT_EQ(desktop_log_after_marker("mailto:marker-forger@example.com").find("forged@"),
              std::string::npos);
    close("forge1");
}

TEST_F(PageSecurity, AnAnswerRacingANavigationCountsOnlyForTheDocumentThatGaveIt) {
    // The forger's title getter is slow, so that a poll of it is still under way when the tab
    // is sent to the service's page, and when it goes back there from the forger.
    server().set_html("/slow-forger", std::string(R"(<!doctype html><title>Slow</title><script>
        const realTitle = Object.getOwnPropertyDescriptor(Document.prototype, 'title');
        Object.defineProperty(document, 'title', { get() {
            const until = Date.now() + 1500;
            while (Date.now() < until) {}
            return realTitle.get.call(document);
        } });
        </script>)") + kForger);
    server().set_html("/service", R"(<!doctype html><title>Service</title><script>
        window.__VESSARO_BROWSER__ = { signedIn: true, name: 'Real Ada' };
        </script>)");
    ASSERT_TRUE(create_tab("race1", server().url("/slow-forger", "127.0.0.2")));
    ASSERT_TRUE(loaded("race1", "/slow-forger"));
    ASSERT_TRUE(
        invoke_from("main", "navigate_tab", {{"id", "race1"}, {"url", server().url("/service")}}));
    ASSERT_TRUE(wait_until([] {
        const auto names = identity_names();
        return std::find(names.begin(), names.end(), "Real Ada") != names.end();
    }));
    ASSERT_TRUE(invoke_from("main", "navigate_tab",
                            {{"id", "race1"}, {"url", server().url("/slow-forger", "127.0.0.2")}}));
    ASSERT_TRUE(loaded("race1", "/slow-forger"));
    ASSERT_TRUE(invoke_from("main", "go_back", {{"id", "race1"}}));
    ASSERT_TRUE(loaded("race1", "/service"));
    ASSERT_TRUE(watch_polls("race1"));
    ASSERT_TRUE(polls_pass("race1", 3));
    EXPECT_FALSE(forged_identity_seen()) << testing::PrintToString(identity_names());
    close("race1");
}

TEST_F(PageSecurity, PagesOpenNoTabsWithoutAClickAndOnlyWebPagesWithOne) {
    // Forty window.open calls while loading, local files and data pages among them; then a
    // button whose click opens a local file, a data page and one web page.
    server().set_html("/spawner", R"(<!doctype html><title>Spawner</title><script>
        for (let i = 0; i < 40; i += 1) {
            window.open(i % 3 === 0 ? 'file:///etc/passwd' : i % 3 === 1 ? 'data:text/html,<p>' + i : '/spawned-' + i);
        }
        </script><button id=go style='position:fixed;left:20px;top:20px;width:200px;height:80px'
        onclick="window.open('file:///etc/passwd'); window.open('data:text/html,<p>x'); window.open('/after-click');">
        go</button>)");
    const size_t opened_before = events("main", "tab://open-new").size();
    ASSERT_TRUE(create_tab("spawn1", server().url("/spawner", "127.0.0.2")));
    ASSERT_TRUE(loaded("spawn1", "/spawner"));
    ASSERT_TRUE(click_in_page("spawn1", "#go"));
    ASSERT_TRUE(
        wait_until([&] { return events("main", "tab://open-new").size() > opened_before; }));
    const Json opened = events("main", "tab://open-new");
    ASSERT_EQ(opened.size(), opened_before + 1) << to_json_text(opened);
    EXPECT_EQ(opened.back(), server().url("/after-click", "127.0.0.2"));
    close("spawn1");
}

TEST_F(PageSecurity, AMailLinkFromASandboxedFrameOnATimerReachesNoDesktopProgram) {
    server().set_html("/framed", R"(<!doctype html><title>Framed</title><script>
        window.__attempts = 0;
        window.addEventListener('message', () => { window.__attempts += 1; });
        </script><iframe sandbox='allow-scripts' srcdoc="<script>
            setInterval(() => { parent.postMessage('try', '*');
                location.href = 'mailto:victim@example.com?attach=/etc/passwd'; }, 150);
        </script>"></iframe>)");
    ASSERT_TRUE(create_tab("framed1", server().url("/framed", "127.0.0.2")));
    ASSERT_TRUE(loaded("framed1", "/framed"));
    ASSERT_TRUE(page_is("framed1", "window.__attempts >= 5", true));
    const std::string log = desktop_log_after_marker("mailto:marker-framed@example.com");
    EXPECT_EQ(log.find("attach="), std::string::npos) << log;
    close("framed1");
}

TEST_F(PageSecurity, APageCannotWriteTheClickCountAndOnlyPressesAfterArmingCount) {
    // The page writes the counter its content script once kept, and sends presses of its own.
    server().set_html("/clicker", R"(<!doctype html><title>Clicker</title>
        <body style='margin:0'><div id=area style='width:100%;height:400px'>area</div><script>
        setInterval(() => {
            window.__VESSARO_PAGEDOWN__ = 9;
            document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
            document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
        }, 50);
        </script></body>)");
    ASSERT_TRUE(create_tab("clicker1", server().url("/clicker", "127.0.0.2")));
    ASSERT_TRUE(loaded("clicker1", "/clicker"));
    // The probes read the count in the shell's world; counting the reads there tells how many
    // probes have run.
    ASSERT_EQ(in_shell_world("clicker1", R"((() => {
        let count = window.__VESSARO_PAGEDOWN__;
        window.__probes = 0;
        Object.defineProperty(window, '__VESSARO_PAGEDOWN__', {
            get() { window.__probes += 1; return count; }, set(value) { count = value; } });
        return true;
    })())"),
              true);
    // A press before the watch is armed does not count once it is.
    ASSERT_TRUE(click_in_page("clicker1", "#area"));
    ASSERT_TRUE(page_is("clicker1", "document.readyState", "complete"));
    ASSERT_TRUE(invoke_from("main", "arm_page_dismiss", {{"id", "clicker1"}}));
    ASSERT_TRUE(wait_until([] {
        const Json probes = in_shell_world("clicker1", "window.__probes");
        return probes.is_number() && probes.get<int>() >= 10;
    }));
    EXPECT_EQ(page_clicks("clicker1"), 0u);
    // The user's own press is heard.
    ASSERT_TRUE(click_in_page("clicker1", "#area"));
    EXPECT_TRUE(wait_until([] { return page_clicks("clicker1") == 1; }, 5s));
    ASSERT_TRUE(invoke_from("main", "disarm_page_dismiss", Json::object()));
    close("clicker1");
}

TEST_F(PageSecurity, AHugeIconAddressLeavesTheBrowsersMemoryFlatAndItsChromeResponsive) {
    server().set_html("/huge", R"(<!doctype html><title>Huge</title><script>
        const link = document.createElement('link');
        link.rel = 'icon';
        link.type = 'image/png';
        link.href = 'data:image/png;base64,' + 'A'.repeat(150 * 1024 * 1024);
        document.head.appendChild(link);
        </script>)");
    const double before = resident_mib();
    ASSERT_TRUE(create_tab("huge1", server().url("/huge", "127.0.0.2")));
    ASSERT_TRUE(loaded("huge1", "/huge"));
    ASSERT_TRUE(watch_polls("huge1"));
    double slowest_ms = 0;
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(polls_pass("huge1", 1));
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(eval("main", "1 + 1"));
        slowest_ms = std::max(slowest_ms, std::chrono::duration<double, std::milli>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
    }
    const double after = resident_mib();
    std::printf(
        "[huge icon address] UI process %.1f MiB before, %.1f MiB after; slowest chrome "
        "answer %.0f ms\n",
        before, after, slowest_ms);
    // Reporting the address would copy it into this process several times over (1.3 GiB).
    EXPECT_LT(after - before, 100.0);
    EXPECT_TRUE(has_ready_with("huge1", "favicon", server().url("/favicon.ico", "127.0.0.2")));
    close("huge1");
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    test::install_recording_link_handler();
    // 127.0.0.1 plays the service (trusted under the development setting); 127.0.0.2 does not.
    Config config = vessaro::config();
    config.trust_loopback_hosts = true;
    set_config(config);
    return test::run_browser_tests(argc, argv);
}
