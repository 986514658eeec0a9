// The one-time recovery of the document editor's caches against the running browser. The
// editor host is "localhost" here (by configuration), served by the loopback server: a page
// there keeps a service worker, CacheStorage, localStorage and a cookie, and the test watches
// which of them the recovery takes, how often the page loads, and the marker in the data
// directory. The recovery runs at most once per run, so the steps build on each other in one
// test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/config.h"
#include "support/browser_harness.h"
#include "support/loopback_server.h"
#include "support/tab_driving.h"
#include "support/temp_dir.h"

namespace vessaro::test {
namespace {

namespace fs = std::filesystem;

LoopbackServer& server() {
    static LoopbackServer instance;
    return instance;
}

std::string editor_url(const std::string& path) {
    return server().url(path, "localhost");
}

// A page of the editor that can fill every kind of site data and report what is left.
const char* const kEditorPage = R"(<!doctype html><title>Editor</title><script>
    window.fill = async () => {
        localStorage.setItem('draft', 'kept');
        document.cookie = 'session=kept; max-age=3600; path=/';
        const cache = await caches.open('editor-v1');
        await cache.put('/cached', new Response('cached body'));
        const registration = await navigator.serviceWorker.register('/worker.js');
        await navigator.serviceWorker.ready;
        window.filled = true;
    };
    window.report = async () => {
        const registrations = await navigator.serviceWorker.getRegistrations();
        window.left = [
            'caches:' + (await caches.keys()).join(','),
            'workers:' + registrations.length,
            'storage:' + localStorage.getItem('draft'),
            'cookie:' + (document.cookie.includes('session=kept') ? 'kept' : 'gone'),
        ].join(' ');
    };
    </script>)";

bool fill(const std::string& id) {
    in_tab(id, "window.filled = false; window.fill(); 0");
    return page_is(id, "window.filled", true);
}

// What the page finds of its site's data, once it has looked.
std::string left(const std::string& id) {
    in_tab(id, "window.left = null; window.report(); 0");
    std::string found;
    wait_until([&] {
        const Json value = in_tab(id, "window.left");
        found = value.is_string() ? value.get<std::string>() : "";
        return !found.empty();
    });
    return found;
}

constexpr char kAll[] = "caches:editor-v1 workers:1 storage:kept cookie:kept";

size_t loads(const std::string& path) {
    return server().requests_for(path).size();
}

TEST(EditorRecovery, ClearsTheEditorsCachesOncePerInstallationAndOncePerRun) {
    ASSERT_TRUE(server().is_listening());
    ASSERT_TRUE(wait_for_chrome("main"));
    for (const char* page : {"/present", "/cleared", "/again"}) {
        server().set_html(page, kEditorPage);
    }
    server().set("/worker.js", {200,
                                "text/javascript",
                                "self.addEventListener('install', () => self.skipWaiting());",
                                {}});
    auto data_dir = browser().app.data_dir();
    ASSERT_TRUE(data_dir);
    const fs::path marker = *data_dir / "ua_migration_cleared_google_v1";

    // With the marker present, nothing is cleared and the page loads once.
    fs::create_directories(*data_dir);
    write_plain(marker, "1");
    ASSERT_TRUE(create_tab("ed", editor_url("/present")));
    ASSERT_TRUE(loaded("ed", "/present"));
    ASSERT_TRUE(fill("ed"));
    ASSERT_TRUE(
        invoke_from("main", "navigate_tab", {{"id", "ed"}, {"url", editor_url("/cleared?first")}}));
    ASSERT_TRUE(loaded("ed", "/cleared"));
    EXPECT_EQ(left("ed"), kAll);
    EXPECT_EQ(loads("/present"), 1u);

    // Without it, the next navigation to the editor clears its caches and service worker
    // (and nothing else), writes the marker and reloads the tab once.
    fs::remove(marker);
    const size_t before = loads("/cleared");
    ASSERT_TRUE(
        invoke_from("main", "navigate_tab", {{"id", "ed"}, {"url", editor_url("/cleared")}}));
    ASSERT_TRUE(wait_until([&] { return loads("/cleared") == before + 2; }));
    ASSERT_TRUE(loaded("ed", "/cleared"));
    EXPECT_EQ(left("ed"), "caches: workers:0 storage:kept cookie:kept");
    EXPECT_EQ(read_file(marker), "1");

    // Removed again in the same run: nothing more happens.
    ASSERT_TRUE(fill("ed"));
    fs::remove(marker);
    ASSERT_TRUE(invoke_from("main", "navigate_tab", {{"id", "ed"}, {"url", editor_url("/again")}}));
    ASSERT_TRUE(loaded("ed", "/again"));
    EXPECT_EQ(left("ed"), kAll);
    EXPECT_EQ(loads("/again"), 1u);
    EXPECT_EQ(loads("/cleared"), before + 2);
    EXPECT_FALSE(fs::exists(marker));
    close("ed");
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    // The loopback server plays the document editor.
    Config config = vessaro::config();
    config.google_editor_hosts = {"localhost"};
    set_config(config);
    return test::run_browser_tests(argc, argv);
}
