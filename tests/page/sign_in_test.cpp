// Sign-in requests: which are accepted, what the chrome and a tab are told, and when a tab is
// told nothing; the window itself is the fake's.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "base/config.h"
#include "page/page_info_scripts.h"
#include "page/page_observation.h"
#include "page/sign_in_requests.h"
#include "page/sign_in_rules.h"
#include "support/download_settings.h"
#include "support/fake_shell.h"
#include "tabs/navigation_commands.h"
#include "tabs/tab_commands.h"
#include "tabs/user_agent.h"

namespace vessaro::page {
namespace {

using test::FakeShell;

// A scheme passes when it starts with an ASCII letter, goes on with letters, digits, dots, plus or
// minus signs, and is not a name refused outright, such as https, data or the bare vessaro. Those
// names are matched in any case, as HTTPS and JavaScript show. The bound is inclusive:
// kMaxSchemeBytes passes, one byte more does not.
TEST(SignInRules, AcceptOnlyCustomSchemes) {
    struct Case {
        std::string scheme;
        bool accepted;
    };
    const Case cases[] = {
        {"com.googleusercontent.apps.000000000000-vessaro-dev", true},
        {"com.vessaro", true},
        {"x-callback+v1", true},
        {"a", true},
        {"Com.Vessaro.App", true},
        {"http", false},
        {"https", false},
        {"HTTPS", false},
        {"file", false},
        {"javascript", false},
        {"JavaScript", false},
        {"vessaro", false},
        {"data", false},
        {"about", false},
        {"blob", false},
        {"ws", false},
        {"wss", false},
        {"ftp", false},
        {"mailto", false},
        {"resource", false},
        {"webkit-pdfjs-viewer", false},
        {"", false},
        {"1abc", false},
        {"-abc", false},
        {"com vessaro", false},
        {"com:vessaro", false},
        {"com/vessaro", false},
        {"com_vessaro", false},
        {"schème", false},
        {std::string(kMaxSchemeBytes, 'a'), true},
        {std::string(kMaxSchemeBytes + 1, 'a'), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_custom_scheme(c.scheme), c.accepted) << c.scheme;
    }
}

TEST(SignInRules, AcceptOnlyAuthorisationUrlsOfTheEndpointsOrigin) {
    const Config release;
    EXPECT_EQ(accepted_sign_in_prefix(release), "https://accounts.google.com/");
    Config local;
    local.google_auth_endpoint = "http://127.0.0.2:8787/o/oauth2/v2/auth";
    EXPECT_EQ(accepted_sign_in_prefix(local), "http://127.0.0.2:8787/");
    // An endpoint that is not a URL gives an empty prefix. Every text begins with the empty
    // string, so sign_in_refusal must refuse on it and not merely compare; the broken case below
    // checks this.
    Config broken;
    broken.google_auth_endpoint = "not a url";
    EXPECT_EQ(accepted_sign_in_prefix(broken), "");

    struct Case {
        const Config* config;
        std::string url;
        bool accepted;
    };
    // Scheme, host and port must all agree, closed by the slash: port 8788 fails where the
    // endpoint has 8787. The right address inside a query does not count, because the match is
    // made at the start of the URL. The over-long URL has a correct prefix and fails by its
    // length.
    const Case cases[] = {
        {&release, "https://accounts.google.com/o/oauth2/v2/auth?client_id=x&code_challenge=y",
         true},
        {&release, "https://accounts.google.com/", true},
        {&release, "http://accounts.google.com/o/oauth2/v2/auth", false},
        {&release, "https://accounts.google.com.evil.test/o/oauth2/v2/auth", false},
        {&release, "https://accounts.google.com:444/o", false},
        {&release, "https://evil.test/?https://accounts.google.com/", false},
        {&release, "https://accounts.google.com", false},
        {&release, "HTTPS://accounts.google.com/o", false},
        {&release, "https://accounts.google.com/" + std::string(kMaxAuthUrlBytes, 'a'), false},
        {&local, "http://127.0.0.2:8787/o/oauth2/v2/auth?x", true},
        {&local, "http://127.0.0.2:8788/o/oauth2/v2/auth", false},
        {&local, "http://127.0.0.1:8787/o/oauth2/v2/auth", false},
        {&local, "https://accounts.google.com/o/oauth2/v2/auth", false},
        {&broken, "https://accounts.google.com/o/oauth2/v2/auth", false},
    };
    for (const auto& c : cases) {
        const auto refusal = sign_in_refusal(*c.config, c.url, "com.vessaro");
        EXPECT_EQ(!refusal.has_value(), c.accepted) << c.url.substr(0, 80);
        if (refusal) {
            // The reason never quotes the URL it refuses.
            EXPECT_EQ(refusal->find("evil"), std::string::npos);
        }
    }
    EXPECT_EQ(sign_in_refusal(release, "https://accounts.google.com/o", "https"),
              "the callback scheme is not a custom URL scheme");
}

TEST(SignInRules, TheResultScriptQuotesTheCallbackUrlSafely) {
    struct Case {
        std::optional<std::string> url;
        std::string argument;
    };
    // The argument is a JavaScript string in double quotes, so double quotes, backslashes and
    // newlines are escaped while single quotes stay. U+2028 and U+2029 ended a line inside strings
    // in older JavaScript, and the less-than sign is escaped so that a closing script tag never
    // appears in the text. No URL gives the bare word null, which a page can tell from the empty
    // string.
    const Case cases[] = {
        {std::nullopt, "null"},
        {"com.vessaro:/cb?code=4%2F0&state=s", R"("com.vessaro:/cb?code=4%2F0&state=s")"},
        {R"(s:/cb?q="x")", R"("s:/cb?q=\"x\"")"},
        {R"(s:/cb?q=a\b)", R"("s:/cb?q=a\\b")"},
        {"s:/cb?q=');alert(1);('", R"("s:/cb?q=');alert(1);('")"},
        {"s:/cb?q=\xE2\x80\xA8\xE2\x80\xA9", R"("s:/cb?q=\u2028\u2029")"},
        {"s:/cb?q=</script><script>", R"("s:/cb?q=\u003c/script>\u003cscript>")"},
        {"s:/cb?q=\n", R"("s:/cb?q=\n")"},
        {"", R"("")"},
    };
    for (const auto& c : cases) {
        // The guard in front of the call makes the script do nothing in a page without the bridge
        // object, where the call would otherwise throw.
        EXPECT_EQ(
            sign_in_result_script(c.url),
            "window.__VESSARO_OAUTH__ && window.__VESSARO_OAUTH__.result(" + c.argument + ");")
            << c.url.value_or("null");
    }
}

class ChromeSignIn : public ::testing::Test {
protected:
    void SetUp() override { shell.windows.labels = {"main", "win-2"}; }

    Result<Json> ask(const std::string& owner, const std::string& url, const std::string& scheme) {
        return shell_oauth(shell.platform, owner, url, scheme);
    }

    FakeShell shell;
    const std::string kAuth = "https://accounts.google.com/o/oauth2/v2/auth?client_id=c";
};

TEST_F(ChromeSignIn, RefusesAtOnceNamingTheReason) {
    struct Case {
        std::string owner, url, scheme, reason;
    };
    const Case cases[] = {
        {"", kAuth, "com.vessaro", "owner window"},
        {"win-9", kAuth, "com.vessaro", "owner window"},
        {"main", "http://accounts.google.com/o", "com.vessaro", "does not begin with"},
        {"main", "https://accounts.google.com.evil.test/o", "com.vessaro", "does not begin with"},
        {"main", kAuth, "https", "not a custom URL scheme"},
        {"main", kAuth, "javascript", "not a custom URL scheme"},
        {"main", kAuth, "", "not a custom URL scheme"},
    };
    for (const auto& c : cases) {
        auto answer = ask(c.owner, c.url, c.scheme);
        ASSERT_FALSE(answer) << c.url;
        EXPECT_NE(answer.error().find(c.reason), std::string::npos) << answer.error();
    }
    // A refusal is the call's error and nothing else: no window is asked for and no event follows,
    // so the requester must not wait for one.
    EXPECT_TRUE(shell.sign_in.requests().empty());
    EXPECT_TRUE(shell.events.emitted().empty());
}

TEST_F(ChromeSignIn, PresentsForTheOwnerAndSendsItTheCallbackUrlOrNull) {
    auto answer = ask("win-2", kAuth, "Com.Vessaro");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->is_null());
    ASSERT_EQ(shell.sign_in.requests().size(), 1u);
    const auto request = shell.sign_in.requests()[0];
    EXPECT_EQ(request.owner, "win-2");
    EXPECT_EQ(request.auth_url, kAuth);
    // The scheme came in as Com.Vessaro and reaches the window in lower case; URL schemes do not
    // depend on case.
    EXPECT_EQ(request.scheme, "com.vessaro");
    EXPECT_EQ(request.time_limit, std::chrono::seconds(180));
    ASSERT_TRUE(request.user_agent);
    EXPECT_EQ(request.user_agent(kAuth), tabs::kChromeFormUserAgent);
    // The null answer above only says that the request was taken. The outcome is sent as an event
    // once the window ends, so none may exist yet.
    EXPECT_TRUE(shell.events.emitted().empty());

    shell.sign_in.finish("com.vessaro:/cb?code=1");
    // A second request replaces none here; the first window's end goes to its own requester.
    ASSERT_TRUE(ask("main", kAuth, "com.vessaro"));
    ASSERT_TRUE(ask("main", kAuth, "com.vessaro"));
    // A callback URL one byte over kMaxCallbackUrlBytes is neither cut nor passed on; the owner is
    // told null, as it is when a newer request closes its window.
    shell.sign_in.finish(std::string(kMaxCallbackUrlBytes + 1, 'x'));

    const auto emitted = shell.events.emitted();
    ASSERT_EQ(emitted.size(), 3u);
    EXPECT_EQ(emitted[0].target, "win-2");
    EXPECT_EQ(emitted[0].event, "shell://oauth-result");
    EXPECT_EQ(emitted[0].payload, Json("com.vessaro:/cb?code=1"));
    // The first of "main"'s requests was closed by the second: null, then the oversized one.
    EXPECT_EQ(emitted[1].target, "main");
    EXPECT_TRUE(emitted[1].payload.is_null());
    EXPECT_TRUE(emitted[2].payload.is_null());
}

// A tab's request, as the poller takes it from a trusted document.
class TabSignIn : public ::testing::Test {
protected:
    void SetUp() override {
        shell.windows.labels = {"main", "win-2"};
        // Gives the identity script a short known text, which the lambda below looks for to tell
        // the identity read from other scripts.
        shell.web_views.page_scripts[std::string(kIdentityReadScript)] = "() => 'identity read'";
        ASSERT_TRUE(tabs::create_tab(tabs, "win-2", "p1", "about:blank", {0, 0, 800, 600}, false));
        // The spec holds the callbacks that a web view would call; the tests call them by hand to
        // play the page's loads.
        spec = shell.web_views.specs().at("tab-p1");
        tab = tabs.states.find("p1");
        ASSERT_TRUE(tab);
        shell.web_views.answer_scripts = [this](const std::string&,
                                                const std::string& script) -> shell::ScriptResult {
            if (script.find("identity read") != std::string::npos) {
                // Taken once, as the bridge's take() gives a request once.
                std::lock_guard lock(request_mutex);
                return std::optional<std::string>(std::exchange(identity_answer, "{}"));
            }
            return std::optional<std::string>();
        };
    }
    // Workers are stopped before the fields go. The lambda in SetUp uses request_mutex and
    // identity_answer, which are declared after shell and so destroyed before it; a worker still
    // evaluating a script by then would touch dead objects.
    void TearDown() override { shell.threads.stop_workers(); }

    // Plays one complete load with its phases in order. Tests that need only part of a load call
    // on_page_load themselves.
    void load(const std::string& url) {
        spec.on_page_load(shell::PageLoadPhase::Started, url);
        spec.on_page_load(shell::PageLoadPhase::Committed, url);
        spec.on_page_load(shell::PageLoadPhase::Finished, url);
    }
    // The scripts evaluated in the page's world that hand it a result.
    std::vector<std::string> deliveries() const {
        // The filter relies on the opening words of the text that sign_in_result_script makes. If
        // those change, this must change too, or the tests that expect no delivery would pass
        // without checking anything.
        std::vector<std::string> found;
        for (const auto& script : shell.web_views.scripts()) {
            if (script.starts_with("window.__VESSARO_OAUTH__")) {
                found.push_back(script);
            }
        }
        return found;
    }
    static std::string request_text(const std::string& url, const std::string& scheme) {
        return to_json_text(Json{{"authUrl", url}, {"scheme", scheme}});
    }
    // The request is JSON within JSON: oauthReq is a string holding the text of another object, so
    // it is encoded twice. The lock is the one the answering lambda takes, which may run on
    // another thread.
    void set_request(const std::string& url, const std::string& scheme) {
        std::lock_guard lock(request_mutex);
        identity_answer =
            to_json_text(Json{{"identity", nullptr}, {"oauthReq", request_text(url, scheme)}});
    }

    // The order of these fields matters: downloads and tabs are built from shell.platform and page
    // from tabs, so each comes after what it uses and is destroyed before it.
    FakeShell shell;
    downloads::Downloads downloads{shell.platform, test::download_settings()};
    tabs::Tabs tabs{shell.platform, downloads};
    PageObservation page{tabs};
    shell::ChildWebViewSpec spec;
    std::shared_ptr<tabs::TabState> tab;
    std::mutex request_mutex;
    std::string identity_answer = "{}";
    const std::string kAuth = "https://accounts.google.com/o/oauth2/v2/auth?client_id=c";
};

TEST_F(TabSignIn, ATrustedPagesRequestOpensTheWindowForItsOwnerAndGetsTheResult) {
    set_request(kAuth, "com.vessaro");
    load("https://app.vessaro.com/account");
    ASSERT_EQ(shell.sign_in.requests().size(), 1u);
    EXPECT_EQ(shell.sign_in.requests()[0].owner, "win-2");
    EXPECT_EQ(shell.sign_in.requests()[0].auth_url, kAuth);

    shell.sign_in.finish("com.vessaro:/cb?code=\"1\"");
    ASSERT_EQ(deliveries().size(), 1u);
    EXPECT_EQ(deliveries()[0], sign_in_result_script("com.vessaro:/cb?code=\"1\""));
}

TEST_F(TabSignIn, ANewerRequestOfTheSameTabIsNotAnsweredByTheWindowItReplaced) {
    set_request(kAuth, "com.vessaro");
    load("https://app.vessaro.com/account");
    // The page asks again; the poller takes the new request from the same document.
    set_request(kAuth + "&second", "com.vessaro");
    // Only Finished is sent, without Started or Committed, so the document is still the one that
    // made the first request.
    spec.on_page_load(shell::PageLoadPhase::Finished, "https://app.vessaro.com/account");
    ASSERT_EQ(shell.sign_in.requests().size(), 2u);
    // The second request has closed the first window, yet the page is not told null: it could take
    // that for the end of the request it is still waiting for.
    EXPECT_TRUE(deliveries().empty());
    shell.sign_in.finish("com.vessaro:/cb?second");
    EXPECT_EQ(deliveries(),
              std::vector<std::string>{sign_in_result_script("com.vessaro:/cb?second")});

    // Replaced by the chrome's request, the tab's window answers it with null.
    set_request(kAuth + "&third", "com.vessaro");
    spec.on_page_load(shell::PageLoadPhase::Finished, "https://app.vessaro.com/account");
    ASSERT_EQ(shell.sign_in.requests().size(), 3u);
    ASSERT_TRUE(shell_oauth(shell.platform, "main", kAuth, "com.vessaro"));
    // This time the tab has no newer request of its own, so the loss of its window is reported.
    EXPECT_EQ(deliveries(),
              (std::vector<std::string>{sign_in_result_script("com.vessaro:/cb?second"),
                                        sign_in_result_script(std::nullopt)}));
}

TEST_F(TabSignIn, RequestsFailingTheRulesOrFromUntrustedPagesAreDropped) {
    const std::pair<std::string, std::string> refused[] = {
        {"https://accounts.google.com.evil.test/o", "com.vessaro"},
        {"http://accounts.google.com/o", "com.vessaro"},
        {kAuth, "https"},
        {kAuth, "javascript"},
    };
    for (const auto& [url, scheme] : refused) {
        set_request(url, scheme);
        load("https://app.vessaro.com/account");
    }
    // From here the request itself would pass, so the page's address is what stops it: first a
    // foreign host, then the service's own host over plain http.
    set_request(kAuth, "com.vessaro");
    load("https://evil.example/");
    load("http://vessaro.com/");
    EXPECT_TRUE(shell.sign_in.requests().empty());
}

TEST_F(TabSignIn, ATabGoneElsewhereGetsNothing) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    // Each step falls between the opening of the window and its end. The result belongs to the
    // document that asked, so another page of the same service does not get it either. A load that
    // has merely started, or a navigation merely ordered, is already enough to withhold it.
    const Case cases[] = {
        {"a new load started",
         [this] {
             spec.on_page_load(shell::PageLoadPhase::Started, "https://app.vessaro.com/next");
         }},
        {"another page of the service committed", [this] { load("https://app.vessaro.com/next"); }},
        {"an untrusted page committed", [this] { load("https://evil.example/"); }},
        {"the tab was sent elsewhere",
         [this] { ASSERT_TRUE(tabs::navigate_tab(tabs, "p1", "https://evil.example/")); }},
    };
    for (const auto& c : cases) {
        set_request(kAuth, "com.vessaro");
        load("https://app.vessaro.com/account");
        // The window must be open at this point, so that the empty deliveries below are due to the
        // step in between and not to a request that was never served.
        ASSERT_TRUE(shell.sign_in.is_open()) << c.name;
        c.meanwhile();
        shell.sign_in.finish("com.vessaro:/cb?code=1");
        EXPECT_TRUE(deliveries().empty()) << c.name;
    }
}

TEST_F(TabSignIn, ATabItsChromeHasNotClaimedOpensNoWindow) {
    // The recorded owner has the same label as before and its window exists, so it is the tab
    // being held but unclaimed that stops the request.
    tabs.owners.record_held("p1", "win-2");
    set_request(kAuth, "com.vessaro");
    load("https://app.vessaro.com/account");
    EXPECT_TRUE(shell.sign_in.requests().empty());
}

TEST_F(TabSignIn, ATabWhoseOwnerWindowIsGoneIsNotServed) {
    // SetUp created the tab for win-2, which now disappears. The request is dropped and not passed
    // to main, though that window is still there.
    shell.windows.labels = {"main"};
    set_request(kAuth, "com.vessaro");
    load("https://app.vessaro.com/account");
    EXPECT_TRUE(shell.sign_in.requests().empty());
}

}  // namespace
}  // namespace vessaro::page
