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

// The engine's records the stores hold: the editor's registrable domain, its hosts and others.
const std::vector<std::string> kRecords = {"google.com",        "docs.google.com",
                                           "a.docs.google.com", "drive.google.com",
                                           "gle.com",           "example.com"};

// Gives the fake stores their records and holds their answers, as stores that have not
// answered yet.
void fill_stores(FakeShell& shell) {
    shell.website_data.hold_answers = true;
    shell.website_data.set_records("tabs", kRecords);
    shell.website_data.set_records("chrome", kRecords);
}

// How many cache removals the stores were asked for.
size_t cache_removals(const FakeShell& shell) {
    size_t count = 0;
    for (const auto& op : shell.website_data.operations()) {
        count += op.starts_with("remove ") ? 1 : 0;
    }
    return count;
}

class Recovery : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data) << data.error();
        shell.app.data = data.path() / "app";
        fill_stores(shell);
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
    SiteData site_data{shell.platform};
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
        fill_stores(fresh);
        downloads::Downloads fresh_downloads{fresh.platform, test::download_settings()};
        tabs::Tabs fresh_tabs{fresh.platform, fresh_downloads};
        SiteData fresh_site_data{fresh.platform};
        EditorRecovery recovery(fresh_tabs, fresh_site_data);
        EXPECT_EQ(recovery.maybe_recover_once("t1", c.url), c.starts) << c.url;
        EXPECT_EQ(fs::exists(marker()), c.starts) << c.url;
        EXPECT_EQ(cache_removals(fresh), c.starts ? 2u : 0u) << c.url;
    }
}

TEST_F(Recovery, WritesTheMarkerClearsTheHostsCachesAndThenReloadsTheTab) {
    EditorRecovery recovery(tabs, site_data);
    ASSERT_TRUE(recovery.maybe_recover_once("t1", "https://www.docs.google.com/document/d/1"));
    EXPECT_TRUE(recovery.cleared.load());
    EXPECT_EQ(read_file(marker()), std::optional<std::string>("1"));

    // Only the caches of the host's own records go, in the tab stores and then the chrome's:
    // its registrable domain, itself and its subdomains.
    EXPECT_EQ(shell.website_data.operations(),
              (std::vector<std::string>{
                  "remove tabs caches google.com,docs.google.com,a.docs.google.com",
                  "remove chrome caches google.com,docs.google.com,a.docs.google.com"}));
    // The tab reloads once the stores have answered, not before.
    EXPECT_EQ(count_of(operations(), "reload tab-t1"), 0u);
    shell.website_data.release_answers();
    EXPECT_EQ(count_of(operations(), "reload tab-t1"), 1u);
}

TEST_F(Recovery, ATabClosedBeforeTheCachesAreClearedIsNotReloaded) {
    EditorRecovery recovery(tabs, site_data);
    ASSERT_TRUE(recovery.maybe_recover_once("t1", "https://docs.google.com/"));
    shell.web_views.close_web_view("tab-t1");
    shell.website_data.release_answers();
    EXPECT_EQ(count_of(operations(), "reload tab-t1"), 0u);
}

TEST_F(Recovery, RunsOncePerRunEvenWhenTheMarkerGoes) {
    EditorRecovery recovery(tabs, site_data);
    ASSERT_TRUE(recovery.maybe_recover_once("t1", "https://docs.google.com/"));
    fs::remove(marker());
    EXPECT_FALSE(recovery.maybe_recover_once("t1", "https://drive.google.com/"));
    EXPECT_EQ(cache_removals(shell), 2u);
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
        fill_stores(fresh);
        downloads::Downloads fresh_downloads{fresh.platform, test::download_settings()};
        tabs::Tabs fresh_tabs{fresh.platform, fresh_downloads};
        SiteData fresh_site_data{fresh.platform};
        EditorRecovery recovery(fresh_tabs, fresh_site_data);
        EXPECT_FALSE(recovery.maybe_recover_once("t1", "https://docs.google.com/"));
        EXPECT_FALSE(recovery.cleared.load());
        EXPECT_EQ(cache_removals(fresh), 0u);
    }
}

TEST_F(Recovery, WithoutADataDirectoryNothingHappens) {
    shell.app.data.reset();
    EditorRecovery recovery(tabs, site_data);
    EXPECT_FALSE(recovery.maybe_recover_once("t1", "https://docs.google.com/"));
    EXPECT_EQ(cache_removals(shell), 0u);
}

TEST_F(Recovery, AnUnwritableDataDirectoryStillClearsOncePerRunAndAgainInTheNext) {
    // A file where the data directory's parent should be: nothing can be made below it.
    test::write_plain(data.path() / "blocked", "");
    shell.app.data = data.path() / "blocked" / "app";
    {
        EditorRecovery recovery(tabs, site_data);
        EXPECT_TRUE(recovery.maybe_recover_once("t1", "https://docs.google.com/"));
        EXPECT_FALSE(recovery.maybe_recover_once("t1", "https://docs.google.com/"));
    }
    EXPECT_EQ(cache_removals(shell), 2u);
    // The next run finds no marker and tries again.
    FakeShell next;
    next.app.data = shell.app.data;
    fill_stores(next);
    downloads::Downloads next_downloads{next.platform, test::download_settings()};
    tabs::Tabs next_tabs{next.platform, next_downloads};
    SiteData next_site_data{next.platform};
    EditorRecovery recovery(next_tabs, next_site_data);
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
    EditorRecovery recovery(tabs, site_data);
    // What the tab's web view had been asked when the stores were asked to remove caches.
    std::vector<std::string> before_removal;
    shell.website_data.on_remove = [&] { before_removal = operations(); };
    ASSERT_TRUE(
        tabs::create_tab(tabs, "main", "t2", "https://example.com/", {0, 80, 800, 600}, false));
    const auto spec = shell.web_views.specs().at("tab-t2");
    spec.on_page_load(shell::PageLoadPhase::Started, "https://docs.google.com/document/d/1");

    ASSERT_EQ(cache_removals(shell), 2u);
    EXPECT_TRUE(
        std::any_of(before_removal.begin(), before_removal.end(),
                    [](const std::string& op) { return op.starts_with("user-agent tab-t2 "); }));
    EXPECT_EQ(read_file(marker()), std::optional<std::string>("1"));
    shell.website_data.release_answers();
    EXPECT_EQ(count_of(operations(), "reload tab-t2"), 1u);
}

}  // namespace
}  // namespace vessaro::privacy
