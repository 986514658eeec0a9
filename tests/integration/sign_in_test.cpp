// The sign-in window against the running browser. The loopback server plays Google's
// authorisation endpoint on 127.0.0.2 (the test's configuration names it) and the service's
// pages on 127.0.0.1 (trusted, loopback hosts being trusted here); the callback scheme is
// "com.vessaro.test". The chrome's requests go through `shell_oauth` from the main window; a
// tab's through the tab content script's sign-in bridge.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/config.h"
#include "support/browser_harness.h"
#include "support/loopback_server.h"
#include "support/sign_in_window.h"
#include "support/tab_driving.h"

namespace vessaro::test {
namespace {

// Opens sign-in windows in the running browser and checks what each requester is told when one
// ends by reaching the callback, being closed, being replaced or running out of time. The local
// pages and the configuration are set up before the browser starts. A request from the chrome is
// accepted or refused at once, while its result comes later as an event and is collected in a list
// in the main page. That list is emptied before each test, so tests compare it whole. GTK objects
// are touched only in functions handed to on_main.
constexpr char kScheme[] = "com.vessaro.test";

// One server lives for the whole program. The configuration set in main and the URLs built in the
// tests must name the same port, so they all have to come from this instance.
LoopbackServer& server() {
    static LoopbackServer instance;
    return instance;
}

// A page of the authorisation endpoint's origin.
std::string auth_url(const std::string& path) {
    // Only the host differs from the service's URLs. The port is the same, and a different host is
    // enough to make another origin.
    return server().url(path, "127.0.0.2");
}

// There is no "//" after the scheme: callback("x") gives com.vessaro.test:/cb?x, and results are
// compared with this exact text.
std::string callback(const std::string& query) {
    return std::string(kScheme) + ":/cb?" + query;
}

void serve_pages() {
    // This page and the next two reach the callback in different ways: an HTTP redirect, an
    // assignment to location and a posted form.
    server().set("/auth/redirect", {302, "text/html", "", {{"Location", callback("code=302")}}});
    server().set_html("/auth/script", "<!doctype html><title>Choose</title><script>location = '" +
                                          callback("x") + "';</script>");
    server().set_html("/auth/form", "<!doctype html><form method=post action='" + callback("form") +
                                        "'><input name=a value=1></form>"
                                        "<script>document.forms[0].submit();</script>");
    // This page goes nowhere by itself, so the window stays open until the test ends the sign-in.
    server().set_html("/auth/wait", "<!doctype html><title>Choose an account</title><p>Choose");
    // The first page keeps a cookie and goes on to the second, which says whether it has one.
    server().set_html("/auth/cookie",
                      "<!doctype html><script>document.cookie = "
                      "'kept=1; max-age=3600; path=/'; location = "
                      "'/auth/cookie-check';</script>");
    // The script adds a boolean to the address, so the callback ends in had=true or had=false.
    server().set_html("/auth/cookie-check", "<!doctype html><script>location = '" +
                                                callback("had=") +
                                                "' + document.cookie.includes('kept=1');</script>");
    server().set_html("/service", "<!doctype html><title>Service</title><p>Account");
    server().set_html("/service/other", "<!doctype html><title>Other</title><p>Other");
}

// What the open window shows: the title of the window it belongs to, and its subtitle.
Json sign_in_window_state() {
    // Gives null when no window is open, which differs from an open window whose titles are empty
    // strings.
    return on_main<Json>([]() -> Json {
        GtkWindow* window = find_sign_in_window();
        if (!window) {
            return nullptr;
        }
        GtkWindow* owner = gtk_window_get_transient_for(window);
        const char* owner_title = owner ? gtk_window_get_title(owner) : nullptr;
        GtkWidget* header = gtk_window_get_titlebar(window);
        const char* subtitle =
            header ? gtk_header_bar_get_subtitle(GTK_HEADER_BAR(header)) : nullptr;
        return Json{{"owner", owner_title ? owner_title : ""},
                    {"subtitle", subtitle ? subtitle : ""}};
    });
}

// Sends the open window somewhere, as a page of the endpoint would.
void sign_in_navigate(const std::string& url) {
    // The assertion leaves only this helper, as GoogleTest's ASSERT macros return from the
    // function they stand in; the calling test is marked as failed but goes on.
    ASSERT_TRUE(on_main<bool>([url] {
        GtkWindow* window = find_sign_in_window();
        if (!window) {
            return false;
        }
        // Relies on the web view being the window's direct and only child.
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))), url.c_str());
        return true;
    }));
}

void press_escape_in_sign_in() {
    ASSERT_TRUE(on_main<bool>([] {
        GtkWindow* window = find_sign_in_window();
        if (!window) {
            return false;
        }
        GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
        // The event owns a reference to its window and gives it up in gdk_event_free, so one has
        // to be added here; without it the window would lose a reference it still needs.
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
        event->key.keyval = GDK_KEY_Escape;
        event->key.time = GDK_CURRENT_TIME;
        // An event built by hand has no device, and GTK expects key events to carry one, so it
        // gets the default seat's keyboard.
        gdk_event_set_device(
            event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
        // Delivers the event straight to the window, so the test does not depend on which window
        // has the keyboard focus.
        gtk_widget_event(GTK_WIDGET(window), event);
        gdk_event_free(event);
        return true;
    }));
}

void close_sign_in_window() {
    ASSERT_TRUE(on_main<bool>([] {
        GtkWindow* window = find_sign_in_window();
        if (window) {
            // Acts like the title bar's close button and takes effect later, so callers still have
            // to wait for the result or for the window to go.
            gtk_window_close(window);
        }
        return window != nullptr;
    }));
}

// The chrome's side: results heard by the main window, in order.
void listen_for_results() {
    ASSERT_TRUE(wait_for_chrome("main"));
    // The list is replaced each time but the listener is added only once per page, or every result
    // would be counted once per earlier test. The listener looks the list up when an event comes,
    // so it fills the new one.
    ASSERT_TRUE(eval("main",
                     "window.__results = []; if (!window.__listening) { "
                     "window.__listening = true; window.__VESSARO_SHELL__.listen("
                     "'shell://oauth-result', (e) => window.__results.push(e.payload)); } "
                     "true"));
}

// A failed evaluation gives a null value, which equals none of the expected lists, so a waiting
// caller simply tries again.
Json results() {
    auto seen = eval("main", "window.__results");
    return seen ? *seen : Json();
}

// Compares the whole list, so an extra, missing or misplaced result fails. A sign-in that ended
// without an address appears as a null entry.
bool results_are(const Json& expected) {
    return wait_until([&] { return results() == expected; });
}

// Success means only that the request was accepted; the address follows as an event to the owner
// window. The request is always sent from main, even when another window is named as owner.
Result<Json> ask(const std::string& url, const std::string& scheme = kScheme,
                 const std::string& owner = "main") {
    return invoke_from("main", "shell_oauth",
                       {{"owner", owner}, {"authUrl", url}, {"scheme", scheme}});
}

class SignInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        listen_for_results();
        // A window left from the test before may still be closing, and a request made now would
        // meet it.
        ASSERT_TRUE(wait_until([] { return !sign_in_open(); }));
    }
};

TEST_F(SignInWindow, CapturesTheCallbackFromARedirectAScriptAndAFormPost) {
    const std::pair<std::string, std::string> cases[] = {
        {"/auth/redirect", callback("code=302")},
        {"/auth/script", callback("x")},
        {"/auth/form", callback("form")},
    };
    Json expected = Json::array();
    for (const auto& [path, result] : cases) {
        auto answer = ask(auth_url(path));
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_TRUE(answer->is_null());
        // The list grows over the cases: after the form it must hold three addresses in the order
        // of the requests, each reported once.
        expected.push_back(result);
        EXPECT_TRUE(results_are(expected)) << path << " " << to_json_text(results());
        // The next request must find no window open, or it would replace this one and add a null
        // to the results.
        EXPECT_TRUE(wait_until([] { return !sign_in_open(); })) << path;
    }
}

TEST_F(SignInWindow, BelongsToItsOwnerAndShowsTheHostItIsOn) {
    ASSERT_TRUE(ask(auth_url("/auth/wait")));
    ASSERT_TRUE(wait_until(sign_in_open));
    const auto owner_title = browser().windows.window_title("main");
    ASSERT_TRUE(owner_title);
    EXPECT_TRUE(wait_until([&] {
        // Both parts are compared together, and the title is read from the browser rather than
        // written here, so the test holds whatever the main window is called.
        return sign_in_window_state() == Json{{"owner", *owner_title}, {"subtitle", "127.0.0.2"}};
    })) << to_json_text(sign_in_window_state());
    // The subtitle follows the window's page to another host.
    sign_in_navigate(server().url("/auth/wait"));
    EXPECT_TRUE(wait_until([&] {
        return sign_in_window_state() == Json{{"owner", *owner_title}, {"subtitle", "127.0.0.1"}};
    })) << to_json_text(sign_in_window_state());
    close_sign_in_window();
    EXPECT_TRUE(results_are(Json::array({nullptr})));
}

TEST_F(SignInWindow, ClosingItOrEscapeGivesNull) {
    ASSERT_TRUE(ask(auth_url("/auth/wait")));
    ASSERT_TRUE(wait_until(sign_in_open));
    close_sign_in_window();
    EXPECT_TRUE(results_are(Json::array({nullptr})));
    EXPECT_TRUE(wait_until([] { return !sign_in_open(); }));

    ASSERT_TRUE(ask(auth_url("/auth/wait")));
    ASSERT_TRUE(wait_until(sign_in_open));
    press_escape_in_sign_in();
    // The second null is the one from Escape; the first still stands from closing the window.
    EXPECT_TRUE(results_are(Json::array({nullptr, nullptr})));
    EXPECT_TRUE(wait_until([] { return !sign_in_open(); }));
}

TEST_F(SignInWindow, ASecondRequestReplacesTheFirst) {
    ASSERT_TRUE(ask(auth_url("/auth/wait")));
    ASSERT_TRUE(wait_until(sign_in_open));
    ASSERT_TRUE(ask(auth_url("/auth/wait?second")));
    // The first request is not dropped silently: it gets its null when the second one takes over.
    EXPECT_TRUE(results_are(Json::array({nullptr})));
    ASSERT_TRUE(wait_until(sign_in_open));
    // The address belongs to the second request alone, so the list ends with one null and one
    // address.
    sign_in_navigate(callback("second"));
    EXPECT_TRUE(results_are(Json::array({nullptr, callback("second")})));
}

TEST_F(SignInWindow, RefusalsAnswerAtOnceWithTheReason) {
    struct Case {
        std::string url, scheme, owner, reason;
    };
    // Each case has one thing wrong, so the reason can only come from the check it is meant for.
    // The first uses the service's host instead of the endpoint's, the next has another origin,
    // three have an unfit scheme, and the last names a window that does not exist.
    const Case cases[] = {
        {server().url("/auth/redirect"), kScheme, "main", "does not begin with"},
        {"https://accounts.google.com/o/oauth2/v2/auth", kScheme, "main", "does not begin with"},
        {auth_url("/auth/redirect"), "https", "main", "not a custom URL scheme"},
        {auth_url("/auth/redirect"), "javascript", "main", "not a custom URL scheme"},
        {auth_url("/auth/redirect"), "vessaro", "main", "not a custom URL scheme"},
        {auth_url("/auth/redirect"), kScheme, "win-none", "owner window"},
    };
    for (const auto& c : cases) {
        auto answer = ask(c.url, c.scheme, c.owner);
        ASSERT_FALSE(answer) << c.url;
        // Looks for a part of the message only, so the wording around it may change.
        EXPECT_NE(answer.error().find(c.reason), std::string::npos) << answer.error();
    }
    // A refusal is told in the answer alone: no window opens and no result event follows.
    EXPECT_FALSE(sign_in_open());
    EXPECT_EQ(results(), Json::array());
}

TEST_F(SignInWindow, ClosesWithNothingAtItsTimeLimit) {
    // The shell's capability itself, with a limit of three seconds instead of the requesters'
    // 180.
    struct Heard {
        std::atomic<int> calls{0};
        std::atomic<bool> had_url{false};
    };
    // The callback shares ownership of this record, so it can still write to it if an assertion
    // ends the test before the time limit is up.
    auto heard = std::make_shared<Heard>();
    shell::SignInRequest request;
    request.owner = "main";
    request.auth_url = auth_url("/auth/wait");
    request.scheme = kScheme;
    request.time_limit = std::chrono::seconds(3);
    browser().sign_in.present_sign_in(request, [heard](std::optional<std::string> url) {
        // The flag is stored before the count goes up, so once the test sees a count of 1 the flag
        // already has its final value.
        heard->had_url = url.has_value();
        ++heard->calls;
    });
    EXPECT_TRUE(wait_until(sign_in_open));
    EXPECT_TRUE(wait_until([&] { return heard->calls.load() == 1; }));
    EXPECT_FALSE(heard->had_url.load());
    EXPECT_TRUE(wait_until([] { return !sign_in_open(); }));
    // Checked again after the window has gone, since its closing must not report a second result.
    EXPECT_EQ(heard->calls.load(), 1);
}

TEST_F(SignInWindow, NoCookieSurvivesFromOneSignInToTheNext) {
    // The first sign-in shows that a cookie does work within one window, without which the false
    // below would prove nothing. The cookie's max-age is an hour, so it cannot have expired in
    // between.
    ASSERT_TRUE(ask(auth_url("/auth/cookie")));
    EXPECT_TRUE(results_are(Json::array({callback("had=true")})));
    ASSERT_TRUE(wait_until([] { return !sign_in_open(); }));
    // Opens the checking page directly, so only a cookie kept from the sign-in before could make
    // it say true.
    ASSERT_TRUE(ask(auth_url("/auth/cookie-check")));
    EXPECT_TRUE(results_are(Json::array({callback("had=true"), callback("had=false")})));
}

TEST_F(SignInWindow, ClosesWhenItsOwnerWindowCloses) {
    // The new window's label is not known in advance, so it is found as the "win-" label that was
    // not there before the command.
    const auto labels = browser().windows.window_labels();
    const std::set<std::string> before(labels.begin(), labels.end());
    ASSERT_TRUE(invoke_from("main", "open_window", {{"url", ""}, {"title", nullptr}}));
    std::string other;
    ASSERT_TRUE(wait_until([&] {
        for (const auto& label : browser().windows.window_labels()) {
            if (!before.contains(label) && label.starts_with("win-")) {
                other = label;
            }
        }
        return !other.empty();
    }));
    // The window that will own the sign-in must be ready before it is named as the owner.
    ASSERT_TRUE(wait_for_chrome(other));
    ASSERT_TRUE(ask(auth_url("/auth/wait"), kScheme, other));
    ASSERT_TRUE(wait_until(sign_in_open));
    browser().windows.close_window(other);
    EXPECT_TRUE(wait_until([] { return !sign_in_open(); }));
    EXPECT_TRUE(wait_until([&] { return !browser().windows.has_window(other); }));
    // The main window heard nothing of another window's sign-in.
    EXPECT_EQ(results(), Json::array());
}

// A tab's page asks through the tab content script's bridge.
const char kRequestScript[] =
    "window.__got = undefined; window.__VESSARO_OAUTH__.request(%URL%, %SCHEME%)"
    ".then((url) => { window.__got = url === null ? 'null' : url; }); true";

// Puts the URL and the scheme into the script as JSON text, quotes included; 5 and 8 are the
// lengths of the two placeholders. In the page, __got stays undefined until an answer comes and a
// null answer becomes the text 'null', so the two can be told apart. The script ends in true
// because a promise cannot be returned as JSON.
std::string request_script(const std::string& url) {
    std::string script = kRequestScript;
    script.replace(script.find("%URL%"), 5, to_json_text(Json(url)));
    script.replace(script.find("%SCHEME%"), 8, to_json_text(Json(std::string(kScheme))));
    return script;
}

TEST_F(SignInWindow, ATrustedTabGetsTheCallbackThroughItsBridge) {
    ASSERT_TRUE(create_tab("s1", server().url("/service")));
    ASSERT_TRUE(loaded("s1", "/service"));
    // The bridge is a frozen, read-only global.
    EXPECT_EQ(in_tab("s1",
                     "Object.isFrozen(window.__VESSARO_OAUTH__) && "
                     "!Object.getOwnPropertyDescriptor(window, '__VESSARO_OAUTH__').writable"),
              Json(true));
    ASSERT_EQ(in_tab("s1", request_script(auth_url("/auth/redirect"))), Json(true));
    // The page gets the same address the chrome would, but through the promise of its own request.
    EXPECT_TRUE(page_is("s1", "window.__got", callback("code=302")));
    EXPECT_TRUE(wait_until([] { return !sign_in_open(); }));

    // Closed without an answer: null.
    ASSERT_EQ(in_tab("s1", request_script(auth_url("/auth/wait"))), Json(true));
    ASSERT_TRUE(wait_until(sign_in_open));
    close_sign_in_window();
    EXPECT_TRUE(page_is("s1", "window.__got", "null"));
    close("s1");
    // A tab's two sign-ins leave no trace in the chrome's results.
    EXPECT_EQ(results(), Json::array());
}

TEST_F(SignInWindow, AnUntrustedPagesRequestIsNeverTakenAndItsBridgeTakesNoResult) {
    // 127.0.0.2 is not among the trusted loopback hosts.
    ASSERT_TRUE(create_tab("u1", server().url("/service", "127.0.0.2")));
    ASSERT_TRUE(loaded("u1", "/service"));
    // The watch is set before the request is made, so the polls counted below include those that
    // could have taken it.
    ASSERT_TRUE(watch_polls("u1"));
    ASSERT_EQ(in_tab("u1", request_script(auth_url("/auth/redirect"))), Json(true));
    // Three polls give the shell several chances to take the request; only then does the missing
    // window mean that it was passed over.
    ASSERT_TRUE(polls_pass("u1", 3));
    EXPECT_FALSE(sign_in_open());
    // The request is still pending, untaken; a result on this host settles nothing.
    EXPECT_EQ(in_tab("u1", "window.__VESSARO_OAUTH__.result('" + callback("forged") +
                               "'); window.__VESSARO_OAUTH__.take() !== ''"),
              Json(true));
    EXPECT_EQ(in_tab("u1", "window.__got === undefined"), Json(true));
    close("u1");
    EXPECT_EQ(results(), Json::array());
}

TEST_F(SignInWindow, ATabThatNavigatedElsewhereGetsNothing) {
    ASSERT_TRUE(create_tab("s2", server().url("/service")));
    ASSERT_TRUE(loaded("s2", "/service"));
    ASSERT_EQ(in_tab("s2", request_script(auth_url("/auth/wait"))), Json(true));
    // The sign-in must be under way before the tab moves on, so that its answer comes back to a
    // different document.
    ASSERT_TRUE(wait_until(sign_in_open));
    // Another document of the service, itself waiting for a result it never asked the shell
    // for (an empty request is never taken).
    ASSERT_TRUE(invoke_from("main", "navigate_tab",
                            {{"id", "s2"}, {"url", server().url("/service/other")}}));
    ASSERT_TRUE(loaded("s2", "/service/other"));
    ASSERT_EQ(in_tab("s2", request_script("")), Json(true));
    // Ends the sign-in with a real address, the case in which a result could reach the wrong
    // document.
    sign_in_navigate(callback("late"));
    ASSERT_TRUE(wait_until([] { return !sign_in_open(); }));
    // Anything delivered would have run before this evaluation.
    EXPECT_EQ(in_tab("s2", "window.__got === undefined"), Json(true));
    close("s2");
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    // Loopback hosts play the service (127.0.0.1, trusted) and Google's authorisation endpoint
    // (127.0.0.2).
    test::serve_pages();
    Config config = vessaro::config();
    config.trust_loopback_hosts = true;
    config.google_auth_endpoint = test::auth_url("/o/oauth2/v2/auth");
    set_config(config);
    return test::run_browser_tests(argc, argv);
}
