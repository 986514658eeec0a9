// The document-editor recovery against a recording shell: which navigations start it, what it
// writes and clears, that it runs once per run and once per installation, and that what goes
// wrong on the way (no data directory, an unwritable one, a folder at the marker's path) never
// makes it run twice or fail the navigation.

#include "privacy/editor_recovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/file_util.h"
#include "page/page_observation.h"
#include "support/download_settings.h"
#include "support/fake_shell.h"
#include "support/temp_dir.h"
#include "tabs/tab_commands.h"

namespace vessaro::privacy {
namespace {

namespace fs = std::filesystem;
using test::FakeShell;
using test::TempDir;

size_t count_of(const std::vector<std::string>& operations, const std::string& operation) {
    return static_cast<size_t>(std::count(operations.begin(), operations.end(), operation));
}

TEST(CacheSiteMatchesHost, MatchesTheHostItsParentsAndItsSubdomainsAtLabelBoundaries) {
    struct Case {
        const char* site;
        const char* host;
        bool matches;
    };
    const Case cases[] = {
        {"docs.example.com", "docs.example.com", true},
        {"example.com", "docs.example.com", true},            // a parent domain of the host
        {"mail.shop.example.com", "shop.example.com", true},  // a subdomain of the host
        {"ample.com", "example.com", false},                  // a text suffix, not a label
        {"example.com", "ample.com", false},
        {"xdocs.example.com", "docs.example.com", false},
        {"other.org", "docs.example.com", false},
        {"", "docs.example.com", false},
        {"example.com", "", false},
        {"localhost", "localhost", true},
        {"127.0.0.1", "localhost", false},
        {"com", "example.com", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cache_site_matches_host(c.site, c.host), c.matches) << c.site << " / " << c.host;
    }
}

class Recovery : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data) << data.error();
        shell.app.data = data.path() / "app";
        shell::ChildWebViewSpec spec;
        spec.label = "tab-t1";
        ASSERT_TRUE(shell.web_views.add_child_web_view("main", std::move(spec)));
    }

    fs::path marker() const { return data.path() / "app" / std::string(kEditorClearMarker); }
    std::vector<std::string> operations() const { return shell.web_views.operations(); }

    TempDir data{"recovery"};
    FakeShell shell;
    downloads::Downloads downloads{shell.platform, test::download_settings()};
    tabs::Tabs tabs{shell.platform, downloads};
};

TEST_F(Recovery, StartsOnlyOnTheEditorHostsAndTheirSubdomains) {
    struct Case {
        const char* url;
        bool starts;
    };
    const Case cases[] = {
        {"https://docs.google.com/document/d/1/edit", true},
        {"https://drive.google.com/drive/my-drive", true},
        {"https://www.docs.google.com/", true},
        {"https://www.www.drive.google.com/", true},
        {"https://DOCS.Google.COM/", true},
        {"https://a.b.docs.google.com:8443/x", true},
        {"http://docs.google.com/", true},
        {"https://notdocs.google.com/", false},
        {"https://docs.google.com.example.org/", false},
        {"https://google.com/", false},
        {"https://mail.google.com/", false},
        {"https://www.www./", false},
        {"https://127.0.0.1/", false},
        {"https://[::1]/", false},
        {"about:blank", false},
        {"data:text/html,docs.google.com", false},
        {"file:///docs.google.com", false},
        {"", false},
        {"docs.google.com", false},
    };
    for (const auto& c : cases) {
        // A fresh run for each, and no marker yet.
        std::error_code ignored;
        fs::remove(marker(), ignored);
        FakeShell fresh;
        fresh.app.data = shell.app.data;
        downloads::Downloads fresh_downloads{fresh.platform, test::download_settings()};
        tabs::Tabs fresh_tabs{fresh.platform, fresh_downloads};
        EditorRecovery recovery(fresh_tabs);
        EXPECT_EQ(recovery.maybe_recover_once("t1", c.url), c.starts) << c.url;
        EXPECT_EQ(fs::exists(marker()), c.starts) << c.url;
        EXPECT_EQ(fresh.web_views.pending_cache_removals().size(), c.starts ? 1u : 0u) << c.url;
    }
}

TEST_F(Recovery, WritesTheMarkerClearsTheHostsCachesAndThenReloadsTheTab) {
    EditorRecovery recovery(tabs);
    ASSERT_TRUE(recovery.maybe_recover_once("t1", "https://www.docs.google.com/document/d/1"));
    EXPECT_TRUE(recovery.cleared.load());
    EXPECT_EQ(read_file(marker()), std::optional<std::string>("1"));

    // Only the caches of the host's own records go: its registrable domain, itself and its
    // subdomains.
    const auto removals = shell.web_views.pending_cache_removals();
    ASSERT_EQ(removals.size(), 1u);
    for (const char* site : {"google.com", "docs.google.com", "a.docs.google.com"}) {
        EXPECT_TRUE(removals[0](site)) << site;
    }
    for (const char* site : {"drive.google.com", "gle.com", "example.com", "com", ""}) {
        EXPECT_FALSE(removals[0](site)) << site;
    }
    // The tab reloads once the stores have answered, not before.
    EXPECT_EQ(count_of(operations(), "reload tab-t1"), 0u);
    shell.web_views.finish_cache_removals();
    EXPECT_EQ(count_of(operations(), "reload tab-t1"), 1u);
}

TEST_F(Recovery, ATabClosedBeforeTheCachesAreClearedIsNotReloaded) {
    EditorRecovery recovery(tabs);
    ASSERT_TRUE(recovery.maybe_recover_once("t1", "https://docs.google.com/"));
    shell.web_views.close_web_view("tab-t1");
    shell.web_views.finish_cache_removals();
    EXPECT_EQ(count_of(operations(), "reload tab-t1"), 0u);
}

TEST_F(Recovery, RunsOncePerRunEvenWhenTheMarkerGoes) {
    EditorRecovery recovery(tabs);
    ASSERT_TRUE(recovery.maybe_recover_once("t1", "https://docs.google.com/"));
    fs::remove(marker());
    EXPECT_FALSE(recovery.maybe_recover_once("t1", "https://drive.google.com/"));
    EXPECT_EQ(shell.web_views.pending_cache_removals().size(), 1u);
    EXPECT_FALSE(fs::exists(marker()));
}

TEST_F(Recovery, DoesNothingWhenAnythingIsAtTheMarkersPath) {
    const auto place_file = [&] { test::write_plain(marker(), "1"); };
    const auto place_empty_file = [&] { test::write_plain(marker(), ""); };
    const auto place_folder = [&] { fs::create_directories(marker()); };
    const auto place_dangling_link = [&] { fs::create_symlink(data.path() / "nowhere", marker()); };
    for (const auto& place :
         {std::function<void()>(place_file), std::function<void()>(place_empty_file),
          std::function<void()>(place_folder), std::function<void()>(place_dangling_link)}) {
        fs::remove_all(data.path() / "app");
        fs::create_directories(data.path() / "app");
        place();
        FakeShell fresh;
        fresh.app.data = shell.app.data;
        downloads::Downloads fresh_downloads{fresh.platform, test::download_settings()};
        tabs::Tabs fresh_tabs{fresh.platform, fresh_downloads};
        EditorRecovery recovery(fresh_tabs);
        EXPECT_FALSE(recovery.maybe_recover_once("t1", "https://docs.google.com/"));
        EXPECT_FALSE(recovery.cleared.load());
        EXPECT_TRUE(fresh.web_views.pending_cache_removals().empty());
    }
}

TEST_F(Recovery, WithoutADataDirectoryNothingHappens) {
    shell.app.data.reset();
    EditorRecovery recovery(tabs);
    EXPECT_FALSE(recovery.maybe_recover_once("t1", "https://docs.google.com/"));
    EXPECT_TRUE(shell.web_views.pending_cache_removals().empty());
}

TEST_F(Recovery, AnUnwritableDataDirectoryStillClearsOncePerRunAndAgainInTheNext) {
    // A file where the data directory's parent should be: nothing can be made below it.
    test::write_plain(data.path() / "blocked", "");
    shell.app.data = data.path() / "blocked" / "app";
    {
        EditorRecovery recovery(tabs);
        EXPECT_TRUE(recovery.maybe_recover_once("t1", "https://docs.google.com/"));
        EXPECT_FALSE(recovery.maybe_recover_once("t1", "https://docs.google.com/"));
    }
    EXPECT_EQ(shell.web_views.pending_cache_removals().size(), 1u);
    // The next run finds no marker and tries again.
    FakeShell next;
    next.app.data = shell.app.data;
    downloads::Downloads next_downloads{next.platform, test::download_settings()};
    tabs::Tabs next_tabs{next.platform, next_downloads};
    EditorRecovery recovery(next_tabs);
    EXPECT_TRUE(recovery.maybe_recover_once("t1", "https://docs.google.com/"));
}

TEST_F(Recovery, RunsAtANavigationStartAfterTheUserAgentIsSet) {
    shell.windows.labels = {"main"};
    page::PageObservation page(tabs);
    // The pollers page observation starts stop before it goes.
    struct StopWorkers {
        test::FakeThreads& threads;
        ~StopWorkers() { threads.stop_workers(); }
    } stop{shell.threads};
    EditorRecovery recovery(tabs);
    ASSERT_TRUE(
        tabs::create_tab(tabs, "main", "t2", "https://example.com/", {0, 80, 800, 600}, false));
    const auto spec = shell.web_views.specs().at("tab-t2");
    spec.on_page_load(shell::PageLoadPhase::Started, "https://docs.google.com/document/d/1");

    const auto ops = operations();
    const auto user_agent = std::find_if(ops.begin(), ops.end(), [](const std::string& op) {
        return op.starts_with("user-agent tab-t2 ");
    });
    const auto removal = std::find(ops.begin(), ops.end(), "remove-site-caches");
    ASSERT_NE(user_agent, ops.end());
    ASSERT_NE(removal, ops.end());
    EXPECT_LT(user_agent, removal);
    EXPECT_EQ(read_file(marker()), std::optional<std::string>("1"));
    shell.web_views.finish_cache_removals();
    EXPECT_EQ(count_of(operations(), "reload tab-t2"), 1u);
}

}  // namespace
}  // namespace vessaro::privacy
