// The account in the running browser, typed into and clicked as a new user does, with the
// service, its account emulator and Google's endpoints played by the loopback stand-in
// (devservice/main.mjs): the sign-in card's messages for email and password, the reset view
// and Google in the sign-in window, the session token's hand-off to the service's tabs, the
// web-login route, and clearing the browser for the next user.
//
// The tests are one walk, in order: each starts from what the one before it left. Signing in
// is undone only by the reset, which closes every browser window; a hidden window of the test
// keeps the application running, and the walk goes on in a new main window, opened as the
// application opens one when it is activated without a window.
//
// With VESSARO_SCREENSHOT_DIR set (tools/screenshots.sh), the walk also takes the account's
// screenshots for the documentation.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "base/config.h"
#include "base/labels.h"
#include "shell/native_web_view.h"
#include "support/account_driving.h"
#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/desktop_input.h"
#include "support/service_standin.h"
#include "support/sign_in_window.h"
#include "windows/browser_windows.h"

namespace vessaro::test {
namespace {

namespace fs = std::filesystem;

// ---- The service stand-in ----

struct Origins {
    std::string service, google;
};

Origins& origins() {
    static Origins instance;
    return instance;
}

// Every switch back to its default (the emulator's accounts are left as they are).
void default_switches() {
    ASSERT_NO_FATAL_FAILURE(set_switches({{"signIn", "ok"},
                                          {"passwordReset", "ok"},
                                          {"callables", "ok"},
                                          {"token", "ok"},
                                          {"chooser", "ok"}}));
}

// ---- The sign-in window (a GTK window the shell does not name) ----

// Whether the open sign-in window is transient for the window `label`.
bool sign_in_belongs_to(const std::string& label) {
    auto promise = std::make_shared<std::promise<bool>>();
    auto future = promise->get_future();
    shell::with_native_web_view(application(), label, [promise](WebKitWebView* view) {
        GtkWidget* owner = gtk_widget_get_toplevel(GTK_WIDGET(view));
        GtkWindow* window = find_sign_in_window();
        promise->set_value(window && GTK_WIDGET(gtk_window_get_transient_for(window)) == owner);
    });
    if (future.wait_for(5s) != std::future_status::ready) {
        return false;
    }
    try {
        return future.get();
    } catch (const std::future_error&) {
        return false;
    }
}

using JsonPromise = std::shared_ptr<std::promise<std::optional<Json>>>;

// The value of a script in the sign-in window's page, through JSON text.
std::optional<Json> in_sign_in_window(const std::string& script) {
    auto promise = std::make_shared<std::promise<std::optional<Json>>>();
    auto future = promise->get_future();
    const std::string wrapped = "JSON.stringify((() => " + script + ")())";
    browser().threads.post_to_main([promise, wrapped] {
        GtkWindow* window = find_sign_in_window();
        if (!window) {
            promise->set_value(std::nullopt);
            return;
        }
        webkit_web_view_evaluate_javascript(
            WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))), wrapped.c_str(), -1, nullptr,
            nullptr, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<JsonPromise> held(static_cast<JsonPromise*>(data));
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(
                    WEBKIT_WEB_VIEW(source), result, &error);
                std::optional<Json> answer;
                if (value && jsc_value_is_string(value)) {
                    char* text = jsc_value_to_string(value);
                    answer = parse_json(text);
                    g_free(text);
                }
                if (value) {
                    g_object_unref(value);
                }
                if (error) {
                    g_error_free(error);
                }
                (*held)->set_value(answer);
            },
            new JsonPromise(promise));
    });
    if (future.wait_for(5s) != std::future_status::ready) {
        return std::nullopt;
    }
    return future.get();
}

// Where the sign-in window's page begins on the screen, in physical pixels, and its scale.
struct PageOrigin {
    int x = 0, y = 0, scale = 1;
};

std::optional<PageOrigin> sign_in_page_origin() {
    return on_main<std::optional<PageOrigin>>([]() -> std::optional<PageOrigin> {
        GtkWindow* window = find_sign_in_window();
        if (!window) {
            return std::nullopt;
        }
        GtkWidget* view = gtk_bin_get_child(GTK_BIN(window));
        int x = 0;
        int y = 0;
        int root_x = 0;
        int root_y = 0;
        if (!gtk_widget_translate_coordinates(view, GTK_WIDGET(window), 0, 0, &x, &y)) {
            return std::nullopt;
        }
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window)), &root_x, &root_y);
        const int scale = gtk_widget_get_scale_factor(view);
        return PageOrigin{root_x + x * scale, root_y + y * scale, scale};
    });
}

// Clicks the middle of an element of the sign-in window's page with the real pointer.
bool click_in_sign_in_window(const std::string& selector) {
    const bool ready = wait_until([&] {
        return in_sign_in_window("document.readyState === 'complete' && !!document.querySelector(" +
                                 to_json_text(Json(selector)) + ")") == Json(true);
    });
    auto rect =
        in_sign_in_window("{ const r = document.querySelector(" + to_json_text(Json(selector)) +
                          ").getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; }");
    auto origin = sign_in_page_origin();
    if (!ready || !rect || !rect->is_array() || rect->size() != 4 || !origin) {
        return false;
    }
    const double x = (*rect)[0].get<double>() + (*rect)[2].get<double>() / 2;
    const double y = (*rect)[1].get<double>() + (*rect)[3].get<double>() / 2;
    click_on_screen({origin->x + x * origin->scale, origin->y + y * origin->scale});
    return true;
}

void shoot_sign_in_window(const std::string& name) {
    if (!shooting()) {
        return;
    }
    ASSERT_TRUE(wait_until(
        [] { return in_sign_in_window("document.readyState === 'complete'") == Json(true); }));
    const auto frame = on_main<std::optional<GdkRectangle>>([]() -> std::optional<GdkRectangle> {
        GtkWindow* window = find_sign_in_window();
        if (!window) {
            return std::nullopt;
        }
        GdkRectangle rect{};
        gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)), &rect);
        return rect;
    });
    ASSERT_TRUE(frame);
    capture_screen(name, frame->x, frame->y, frame->width, frame->height);
}

void close_sign_in_window() {
    ASSERT_TRUE(on_main<bool>([] {
        GtkWindow* window = find_sign_in_window();
        if (window) {
            gtk_window_close(window);
        }
        return window != nullptr;
    }));
}

// ---- Tabs and what the chrome asked for them ----

// Every address each tab of the main window was created at or sent to.
std::multimap<std::string, std::string> tab_addresses() {
    std::multimap<std::string, std::string> found;
    for (const char* command : {"create_tab", "navigate_tab"}) {
        for (const auto& args : commands_named(command)) {
            found.emplace(args["id"].get<std::string>(), args["url"].get<std::string>());
        }
    }
    return found;
}

int sessions_sent_to(const std::string& id) {
    int count = 0;
    for (const auto& args : commands_named("set_tab_session")) {
        count += args["id"] == id ? 1 : 0;
    }
    return count;
}

// The identity events the main window's chrome heard, counted by the test's own listener.
void count_identities() {
    ASSERT_TRUE(wait_for_chrome("main"));
    ASSERT_EQ(chrome_value(
                  "window.__identities = 0; window.__VESSARO_SHELL__.listen('vessaro://identity',"
                  " () => { window.__identities += 1; }); true"),
              Json(true));
}

int identities_heard() {
    auto heard = chrome_value("window.__identities");
    return heard.is_number() ? heard.get<int>() : -1;
}

// After a sign-in through the card: the service's page reports Ada, and the chrome shows her.
void expect_signed_in_as_ada(const std::string& me_tab) {
    ASSERT_FALSE(me_tab.empty());
    EXPECT_TRUE(
        wait_until([&] { return page_identity(me_tab) == "signed in as Ada Lovelace"; }, 30s))
        << page_identity(me_tab);
    EXPECT_TRUE(wait_until([] { return chip_label() == "Account: Ada Lovelace"; })) << chip_label();
    // A new start tab greets her by name.
    ASSERT_TRUE(new_tab_with_keys());
    EXPECT_TRUE(wait_until([] {
        auto greeting =
            chrome_value("document.querySelector('.start-greeting')?.textContent ?? ''");
        return greeting.is_string() && greeting.get<std::string>().find("Ada") != std::string::npos;
    })) << chrome_value("document.querySelector('.start')?.textContent");
    EXPECT_EQ(card_view(), "none");
}

// Clears the browser for the next user; the first reset shoots the open chip, with the first
// window's tabs behind it.
void clear_browser() {
    static bool shot = false;
    clear_for_next_user([] {
        if (shooting() && !std::exchange(shot, true)) {
            // The pointer away from the chip, so that its tooltip does not cover the shot.
            point_in_window("main", {550, 400});
            ASSERT_NO_FATAL_FAILURE(shoot_main("account-chip-open.png"));
        }
    });
}

// Opens the main window again and counts the identity events its chrome hears.
Mark reopen_window() {
    const Mark from = reopen_main_window();
    EXPECT_NO_FATAL_FAILURE(count_identities());
    return from;
}

// Where the commands of the main window opened last begin.
Mark& window_mark() {
    static Mark instance;
    return instance;
}

// ---- The walk ----

TEST(Account, TheEmailFormShowsEachMessageTheServiceCanCause) {
    ASSERT_NO_FATAL_FAILURE(keep_application_running());
    ASSERT_TRUE(wait_for_chrome("main"));
    if (shooting()) {
        browser().windows.set_window_size("main", {1100, 720}, shell::Unit::Logical);
    }
    ASSERT_NO_FATAL_FAILURE(count_identities());

    struct Case {
        std::string email, password;
        Json switches;
        std::string message;
    };
    const Case cases[] = {
        {"ada@example.test", "wrong horse", Json::object(), "That email and password don't match."},
        {"nobody@example.test", "correct horse", Json::object(),
         "That email and password don't match."},
        {"gone@example.test", "correct horse", Json::object(), "This account has been disabled."},
        {"ada@example.test",
         "correct horse",
         {{"signIn", "throttle"}},
         "Too many attempts. Wait a moment and try again."},
        {"ada@example.test",
         "correct horse",
         {{"signIn", "drop-next"}},
         "Network error. Check your connection."},
        {"ada@example.test",
         "correct horse",
         {{"signIn", "fail"}},
         "Could not sign in. Please try again."},
        {"ada@example", "correct horse", Json::object(), "That email address looks incomplete."},
        // The alias's lookup is a callable: when it fails, the first answer stands.
        {"ada.personal@example.test",
         "correct horse",
         {{"callables", "fail"}},
         "That email and password don't match."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email + " " + to_json_text(c.switches));
        ASSERT_NO_FATAL_FAILURE(default_switches());
        if (!c.switches.empty()) {
            ASSERT_NO_FATAL_FAILURE(set_switches(c.switches));
        }
        ASSERT_NO_FATAL_FAILURE(sign_in_with_email(c.email, c.password));
        EXPECT_TRUE(wait_until([&] { return card_error() == c.message; }, 20s)) << card_error();
        // The card stays on the email view, with what was typed, and usable again.
        EXPECT_EQ(card_view(), "Sign in/email");
        EXPECT_EQ(field_value("email"), c.email);
        EXPECT_TRUE(chrome_shows("!document.querySelector('.signin-submit').disabled"));
        if (c.email == "ada@example.test" && c.password == "wrong horse") {
            ASSERT_NO_FATAL_FAILURE(shoot_main("account-email-error.png"));
        }
    }
    ASSERT_NO_FATAL_FAILURE(default_switches());
    // Nothing signed the chrome in: no service tab opened.
    EXPECT_EQ(tab_at(origins().service + "/me"), "");
}

TEST(Account, TheResetViewSendsOrSaysWhy) {
    struct Case {
        std::string email;
        Json switches;
        std::string outcome;
    };
    const Case cases[] = {
        // Whether an address has an account is not told.
        {"nobody@example.test", Json::object(), "sent"},
        {"ada@example.test", Json::object(), "sent"},
        {"ada@example", Json::object(), "Enter a valid email address."},
        {"ada@example.test",
         {{"passwordReset", "throttle"}},
         "Too many attempts. Wait a couple minutes and try again."},
        {"ada@example.test",
         {{"passwordReset", "fail"}},
         "Could not send the reset email. Check your connection and try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email + " " + to_json_text(c.switches));
        ASSERT_NO_FATAL_FAILURE(default_switches());
        if (!c.switches.empty()) {
            ASSERT_NO_FATAL_FAILURE(set_switches(c.switches));
        }
        ASSERT_NO_FATAL_FAILURE(show_card("email"));
        ASSERT_NO_FATAL_FAILURE(click(".signin-link"));
        ASSERT_TRUE(wait_until([] { return card_view() == "Reset password/form"; })) << card_view();
        ASSERT_NO_FATAL_FAILURE(type_into("email", c.email));
        ASSERT_NO_FATAL_FAILURE(click(".signin-submit"));
        if (c.outcome == "sent") {
            EXPECT_TRUE(wait_until([] { return card_view() == "Reset password/sent"; }, 20s))
                << card_view() << " " << card_error();
            EXPECT_EQ(chrome_value("document.querySelector('.signin-sent').textContent"),
                      "Reset link sent — check your inbox.");
            if (c.email == "nobody@example.test") {
                ASSERT_NO_FATAL_FAILURE(shoot_main("account-reset-sent.png"));
            }
        } else {
            EXPECT_TRUE(wait_until([&] { return card_error() == c.outcome; }, 20s)) << card_error();
            EXPECT_EQ(card_view(), "Reset password/form");
        }
        // Back to sign in: the chooser again, without the sent state or the error.
        ASSERT_NO_FATAL_FAILURE(click(".signin-back"));
        ASSERT_TRUE(wait_until([] { return card_view() == "Sign in/chooser"; })) << card_view();
        EXPECT_EQ(card_error(), "");
    }
    ASSERT_NO_FATAL_FAILURE(default_switches());
}

TEST(Account, GoogleInTheSignInWindowSaysWhyItDidNotSignIn) {
    struct Case {
        Json switches;
        std::string action;  // "account", "cancel" or "close"
        std::string message;
    };
    const Case cases[] = {
        // Closing the window hands back nothing.
        {Json::object(), "close", "Google sign-in was cancelled."},
        // Cancel in Google's chooser comes back to the callback with an error and no code.
        {Json::object(), "cancel", "Google sign-in did not complete."},
        {{{"chooser", "wrong-state"}},
         "account",
         "Google sign-in could not be verified. Please try again."},
        {{{"token", "fail"}}, "account", "Google sign-in could not be completed."},
        {{{"token", "no-id-token"}}, "account", "Google sign-in did not return an identity."},
        {{{"token", "html"}}, "account", "Could not sign in with Google. Please try again."},
        {{{"token", "empty"}}, "account", "Could not sign in with Google. Please try again."},
        {{{"signIn", "throttle"}}, "account", "Could not sign in with Google. Please try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action + " " + to_json_text(c.switches));
        ASSERT_NO_FATAL_FAILURE(default_switches());
        if (!c.switches.empty()) {
            ASSERT_NO_FATAL_FAILURE(set_switches(c.switches));
        }
        ASSERT_NO_FATAL_FAILURE(show_card("chooser"));
        ASSERT_NO_FATAL_FAILURE(click(kGoogleButton));
        ASSERT_TRUE(wait_until(sign_in_open));
        EXPECT_TRUE(sign_in_belongs_to("main"));
        if (c.action == "close") {
            ASSERT_NO_FATAL_FAILURE(close_sign_in_window());
        } else {
            ASSERT_TRUE(click_in_sign_in_window("#" + c.action));
        }
        EXPECT_TRUE(wait_until([&] { return card_error() == c.message; }, 20s)) << card_error();
        EXPECT_TRUE(wait_until([] { return !sign_in_open(); }));
        // The chooser is usable again.
        EXPECT_EQ(card_view(), "Sign in/chooser");
        EXPECT_TRUE(chrome_shows("!document.querySelector('.signin-method').disabled"));
    }
    ASSERT_NO_FATAL_FAILURE(default_switches());
    EXPECT_EQ(tab_at(origins().service + "/me"), "");
}

TEST(Account, ASignInWithoutTheCallablesOpensTheUsersPageSignedOut) {
    ASSERT_NO_FATAL_FAILURE(set_switches({{"callables", "fail"}}));
    ASSERT_NO_FATAL_FAILURE(sign_in_with_email("ada@example.test", "correct horse"));
    // No hand-off token: the page opens, and stays signed out; nothing is shown as an error.
    std::string me;
    ASSERT_TRUE(wait_until([&] { return !(me = tab_at(origins().service + "/me")).empty(); }, 20s));
    EXPECT_TRUE(wait_until([&] { return page_identity(me) == "signed out"; }, 20s))
        << page_identity(me);
    EXPECT_EQ(sessions_sent_to(me), 0);
    EXPECT_EQ(chip_label(), "Account");
    ASSERT_NO_FATAL_FAILURE(default_switches());
}

TEST(Account, TheAliasSignsInAsThePrimaryAccountAndItsTokenReachesTheOpenServiceTab) {
    const std::string me = tab_at(origins().service + "/me");
    ASSERT_FALSE(me.empty());
    const auto tabs_before = commands_named("create_tab").size();
    // The service tab stays signed out, so the start tab's card is still there.
    ASSERT_NO_FATAL_FAILURE(sign_in_with_email("ada.personal@example.test", "correct horse"));
    // The hand-off token goes to the open service tab, which signs itself in; no tab opens.
    EXPECT_TRUE(wait_until([&] { return sessions_sent_to(me) >= 1; }, 20s));
    EXPECT_TRUE(wait_until([&] { return page_identity(me) == "signed in as Ada Lovelace"; }, 30s))
        << page_identity(me);
    EXPECT_EQ(commands_named("create_tab").size(), tabs_before);
    bool posted = false;
    for (const auto& entry : service_standin_log()) {
        posted = posted || (entry["method"] == "POST" && entry["path"] == "/__handoff");
    }
    EXPECT_TRUE(posted);
    expect_signed_in_as_ada(me);
    // The last method is remembered.
    EXPECT_EQ(chrome_value("localStorage.getItem('vessaro_last_login_method')"), "password");
}

TEST(Account, TheTokenReachesOnlyTheServiceHostAndARepeatedIdentitySendsNothing) {
    const std::string me = tab_at(origins().service + "/me");
    ASSERT_TRUE(wait_until([&] {
        return in_page(me,
                       "typeof window.__VESSARO_SESSION__ === 'string' && "
                       "window.__VESSARO_SESSION__.length > 0") == Json(true);
    }));
    // A page on Google's host (127.0.0.2, not trusted) is never handed the token.
    ASSERT_TRUE(activate_window("main"));
    ASSERT_TRUE(focus_address_field());
    const std::string other_host = origins().google + "/o/oauth2/v2/auth";
    ASSERT_TRUE(type_address(other_host));
    press_keys("Return");
    std::string other;
    ASSERT_TRUE(wait_until([&] { return !(other = tab_at(other_host)).empty(); }));
    ASSERT_TRUE(wait_until([&] { return in_page(other, "document.readyState") == "complete"; }));

    // Another service page reports the same identity, with the same token: it is handed the
    // token as it becomes ready, and the first tab hears nothing more.
    const int heard = identities_heard();
    const int sent_to_me = sessions_sent_to(me);
    ASSERT_TRUE(new_tab_with_keys());
    ASSERT_TRUE(type_address(origins().service + "/notes"));
    press_keys("Return");
    std::string notes;
    ASSERT_TRUE(
        wait_until([&] { return !(notes = tab_at(origins().service + "/notes")).empty(); }));
    EXPECT_TRUE(wait_until([&] { return page_identity(notes) == "signed in as Ada Lovelace"; }))
        << page_identity(notes);
    EXPECT_TRUE(wait_until([&] { return sessions_sent_to(notes) >= 1; }));
    EXPECT_TRUE(wait_until([&] { return identities_heard() > heard; }));
    // A command sent now is handled after anything the identity made the chrome send.
    ASSERT_TRUE(invoke_from("main", "list_other_windows", {{"current", "main"}}));
    EXPECT_EQ(sessions_sent_to(me), sent_to_me);

    EXPECT_EQ(in_page(other, "typeof window.__VESSARO_SESSION__"), "undefined");
    const auto addresses = tab_addresses();
    for (const auto& args : commands_named("set_tab_session")) {
        const auto [from, to] = addresses.equal_range(args["id"].get<std::string>());
        ASSERT_NE(from, to) << to_json_text(args["id"]);
        for (auto at = from; at != to; ++at) {
            EXPECT_TRUE(at->second.starts_with(origins().service + "/")) << at->second;
        }
        EXPECT_TRUE(args["token"].is_string() && !args["token"].get<std::string>().empty());
    }
}

TEST(Account, ClearingForTheNextUserClosesEveryWindowAndLeavesNothingBehind) {
    // Something to clear: a saved page, recents, a stored session, a second window.
    ASSERT_NO_FATAL_FAILURE(save_active_page());
    ASSERT_TRUE(wait_until([] { return stored_list_size("recents") > 0; }));
    ASSERT_TRUE(wait_until([] { return stored_session_tabs() > 0; }));
    const auto labels = browser().windows.window_labels();
    ASSERT_TRUE(invoke_from("main", "open_window",
                            {{"url", origins().service + "/files"}, {"title", nullptr}}));
    const std::string other = new_browser_window(labels);
    ASSERT_FALSE(other.empty());
    ASSERT_TRUE(wait_for_chrome(other));

    ASSERT_NO_FATAL_FAILURE(clear_browser());
    EXPECT_EQ(stored_list_size("saved"), 0);
    EXPECT_EQ(stored_list_size("recents"), 0);
    EXPECT_EQ(stored_session_tabs(), 0);

    // A new window starts empty: no restore offer, no recents, signed out.
    window_mark() = reopen_window();
    ASSERT_TRUE(wait_until([] { return card_view() == "Sign in/chooser"; })) << card_view();
    EXPECT_FALSE(chrome_shows("!!document.querySelector('.restore-pill')"));
    EXPECT_FALSE(chrome_shows("!!document.querySelector('.start-recents')"));
    EXPECT_EQ(chip_label(), "Account");

    // The service's page is signed out too.
    ASSERT_TRUE(focus_address_field());
    ASSERT_TRUE(type_address(origins().service + "/me"));
    press_keys("Return");
    std::string me;
    ASSERT_TRUE(wait_until([&] {
        me = tab_at(origins().service + "/me", window_mark());
        return !me.empty() && page_identity(me) == "signed out";
    })) << page_identity(me);
    EXPECT_EQ(chip_label(), "Account");
}

TEST(Account, GoogleInTheSignInWindowSignsIn) {
    const std::string before = tab_at(origins().service + "/me", window_mark());
    ASSERT_FALSE(before.empty());
    const int sent_before = sessions_sent_to(before);
    // The /me tab of the last test is open and signed out: the sign-in hands it the token.
    ASSERT_NO_FATAL_FAILURE(show_card("chooser"));
    ASSERT_NO_FATAL_FAILURE(click(kGoogleButton));
    ASSERT_TRUE(wait_until(sign_in_open));
    EXPECT_TRUE(sign_in_belongs_to("main"));
    ASSERT_NO_FATAL_FAILURE(shoot_sign_in_window("account-sign-in-window.png"));
    ASSERT_TRUE(click_in_sign_in_window("#account"));
    EXPECT_TRUE(wait_until([] { return !sign_in_open(); }));
    EXPECT_TRUE(wait_until([&] { return sessions_sent_to(before) > sent_before; }, 20s))
        << card_error();
    expect_signed_in_as_ada(before);
    EXPECT_EQ(chrome_value("localStorage.getItem('vessaro_last_login_method')"), "google");
}

TEST(Account, TheEmailFormSignsInAndOpensTheUsersPage) {
    ASSERT_NO_FATAL_FAILURE(clear_browser());
    const Mark from = reopen_window();
    ASSERT_TRUE(wait_until([] { return card_view() == "Sign in/chooser"; })) << card_view();
    ASSERT_NO_FATAL_FAILURE(sign_in_with_email("ada@example.test", "correct horse"));
    std::string me;
    ASSERT_TRUE(
        wait_until([&] { return !(me = tab_at(origins().service + "/me", from)).empty(); }, 20s))
        << card_error();
    expect_signed_in_as_ada(me);
}

TEST(Account, TheMicrosoftRouteSignsInOnTheServicesLoginPage) {
    ASSERT_NO_FATAL_FAILURE(clear_browser());
    const Mark from = reopen_window();
    ASSERT_NO_FATAL_FAILURE(show_card("chooser"));
    ASSERT_NO_FATAL_FAILURE(click(kMicrosoftButton));
    std::string login;
    ASSERT_TRUE(
        wait_until([&] { return !(login = tab_at(origins().service + "/login", from)).empty(); }));
    ASSERT_TRUE(wait_until([&] {
        return in_page(login,
                       "document.readyState === 'complete' && "
                       "!!document.querySelector('#microsoft')") == Json(true);
    }));
    // The route completes at once: a new start tab's chooser marks the method as the last used.
    ASSERT_TRUE(new_tab_with_keys());
    ASSERT_TRUE(wait_until([] { return card_view() == "Sign in/chooser"; })) << card_view();
    EXPECT_TRUE(wait_until([] {
        return chrome_shows(
            "document.querySelector('.signin-method-last')?.textContent.includes('Microsoft')");
    }))
        << chrome_value(
               "localStorage.getItem('vessaro_last_login_method') + ' ' + "
               "document.querySelector('.signin-method-last')?.textContent");
    if (shooting()) {
        ASSERT_NO_FATAL_FAILURE(put_away_suggestions());
        ASSERT_NO_FATAL_FAILURE(shoot_main("account-chooser-last-used.png"));
    }
    // The first tab is the one on the login page.
    ASSERT_NO_FATAL_FAILURE(click(".tab-strip [role=tab]"));
    // The page's own button, clicked in the tab; its form leads to the user's page. A click
    // that did not submit it (the page still on the login form) is made again.
    const auto click_button = [&] {
        const auto rect = element_rect("tab-" + login, "#microsoft");
        const auto placed = web_view_placement("tab-" + login);
        ASSERT_TRUE(rect && placed);
        click_in_window("main", {placed->x + rect->x + rect->width / 2,
                                 placed->y + rect->y + rect->height / 2});
    };
    const auto on_users_page = [&] { return in_page(login, "location.pathname") == "/me"; };
    ASSERT_NO_FATAL_FAILURE(click_button());
    if (!wait_until(on_users_page, 10s) && in_page(login, "location.pathname") == "/login") {
        std::cerr << "The click on the login page's button did not submit it; clicking again\n";
        ASSERT_NO_FATAL_FAILURE(click_button());
    }
    ASSERT_TRUE(wait_until(on_users_page)) << in_page(login, "location.href");
    EXPECT_TRUE(wait_until([] { return chip_label() == "Account: Ada Lovelace"; }, 60s))
        << chip_label() << ", the page: " << page_identity(login);
    EXPECT_EQ(chrome_value("localStorage.getItem('vessaro_last_login_method')"), "microsoft");
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    test::origins().service = test::start_service_standin();
    if (test::origins().service.empty()) {
        return 1;
    }
    test::origins().google = test::configure_for_service_standin(test::origins().service);
    const int status = test::run_browser_tests(argc, argv, test::record_main_chrome);
    test::stop_service_standin();
    return status;
}
