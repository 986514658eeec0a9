// Content blocking and site data against the running browser and the loopback server: a page
// on 127.0.0.1 and the hosts it loads from (127.0.0.2, the third party, blocked by the test's
// rule list), and the data pages on 127.0.0.1 and localhost store.

#include <gtest/gtest.h>

#include <future>
#include <string>

#include "base/config.h"
#include "privacy/content_blocking.h"
#include "support/browser_harness.h"
#include "support/loopback_server.h"
#include "support/tab_driving.h"

namespace vessaro::test {
namespace {

// The rule list of this suite: the second loopback host only.
const std::vector<std::string> kTestBlockList = {"127.0.0.2"};

// Tests share one server for the whole suite, so request counts add up across them. Each test that
// counts requests gives loader_page its own name and so reads only its own paths.
class Privacy : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new LoopbackServer;
        ASSERT_TRUE(wait_for_chrome("main"));
        // Once the chrome is up, start-up has asked the store for the same list, and the store
        // answers in order: once this answer is in, the browser holds the list ready.
        ASSERT_TRUE(prepare_in_store(kTestBlockList));
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    static LoopbackServer& server() { return *s_server; }
    // Set before the first test and deleted after the last; server() dereferences it unchecked, so
    // it is usable only between those two points.
    static inline LoopbackServer* s_server = nullptr;

    // A page that loads a script and an image from `host` under `name`, and says when both
    // have settled: whether the script ran and whether the image loaded.
    static std::string loader_page(const std::string& name, const std::string& host) {
        // The paths come from the name: "own" gives /own.js, /own.png and /own-page. The host goes
        // only into the script and image addresses, so the caller picks the page's own host
        // separately when opening the tab.
        server().set("/" + name + ".js", {200, "text/javascript", "window.scriptRan = true;", {}});
        server().set("/" + name + ".png", {200, "image/png", solid_png(2, 1, 0, 0), {}});
        const std::string page = "/" + name + "-page";
        server().set_html(page, R"(<!doctype html><title>Loader</title><script>
            window.scriptRan = false; window.imageLoaded = null; window.settled = false;
            </script><script src=")" +
                                    server().url("/" + name + ".js", host) +
                                    R"("></script><img src=")" +
                                    server().url("/" + name + ".png", host) +
                                    R"(" onload="imageLoaded = true" onerror="imageLoaded = false">
            <script>addEventListener('load', () => { settled = true; });</script>)");
        return page;
    }
    // Gives the pair [script ran, image loaded] as JSON text, so "[false,false]" means both were
    // stopped. A page that doesn't settle gives a text that equals neither expected pair, and the
    // comparison fails with that text shown.
    static Json outcome(const std::string& id) {
        // Both conditions matter: imageLoaded stays null until onload or onerror has run, and
        // reading it earlier would report null instead of a result.
        if (!page_is(id, "window.settled === true && window.imageLoaded !== null", true)) {
            return "<never settled>";
        }
        return in_tab(id, "JSON.stringify([window.scriptRan, window.imageLoaded])");
    }
    static size_t requests(const std::string& path) { return server().requests_for(path).size(); }
    // Tells only whether the command succeeded, not that the new document is there. Callers set
    // window.marker first and wait for it to vanish.
    static bool reload(const std::string& id) {
        return static_cast<bool>(invoke_from("main", "reload_tab", {{"id", id}, {"hard", false}}));
    }
};

TEST_F(Privacy, AThirdPartyOnTheListIsBlockedBeforeItsRequestsLeave) {
    const std::string page = loader_page("blocked", "127.0.0.2");
    ASSERT_TRUE(create_tab("b1", server().url(page)));
    ASSERT_TRUE(loaded("b1", page));
    EXPECT_EQ(outcome("b1"), "[false,false]");
    // The page's view alone can't tell a request that was never sent from one whose answer was
    // dropped; the server's count of zero can.
    EXPECT_EQ(requests("/blocked.js"), 0u);
    EXPECT_EQ(requests("/blocked.png"), 0u);
    close("b1");
}

TEST_F(Privacy, TheSameHostLoadsAsAFirstParty) {
    const std::string page = loader_page("own", "127.0.0.2");
    ASSERT_TRUE(create_tab("b2", server().url(page, "127.0.0.2")));
    ASSERT_TRUE(loaded("b2", page));
    EXPECT_EQ(outcome("b2"), "[true,true]");
    EXPECT_EQ(requests("/own.js"), 1u);
    close("b2");
}

TEST_F(Privacy, AnExceptionLetsTheSiteThroughAfterAReloadAndAReplacedListBlocksAgain) {
    const std::string page = loader_page("excepted", "127.0.0.2");
    ASSERT_TRUE(create_tab("b3", server().url(page)));
    ASSERT_TRUE(loaded("b3", page));
    ASSERT_EQ(outcome("b3"), "[false,false]");

    // The origin as the shell serialises it: no trailing slash, the port given.
    const std::string site = server().url("/").substr(0, server().url("/").size() - 1);
    // Turning blocking off for the page's origin changes the setting at once, as the next check
    // reads, but the open page has already lost its script and image and needs a reload to fetch
    // them.
    ASSERT_TRUE(invoke_from("main", "set_blocking_enabled",
                            {{"id", "b3"}, {"origin", site}, {"enabled", false}}));
    EXPECT_EQ(invoke_from("main", "get_blocking_enabled", {{"origin", site}}).value(), false);
    // A new document starts without this marker. Without waiting for it to go, outcome() could
    // read the settled flags of the old page.
    ASSERT_EQ(in_tab("b3", "window.marker = 1"), 1);
    ASSERT_TRUE(reload("b3"));
    ASSERT_TRUE(page_is("b3", "window.marker === undefined", true));
    EXPECT_EQ(outcome("b3"), "[true,true]");
    // The first load was blocked and added nothing, so the single request belongs to the reload.
    EXPECT_EQ(requests("/excepted.js"), 1u);

    // The new list holds only an unrelated origin. The site's exception is expected to go because
    // the list is replaced, not added to.
    ASSERT_TRUE(invoke_from("main", "set_blocking_disabled_origins",
                            {{"origins", Json::array({"http://127.0.0.9"})}}));
    EXPECT_EQ(invoke_from("main", "get_blocking_enabled", {{"origin", site}}).value(), true);
    ASSERT_EQ(in_tab("b3", "window.marker = 2"), 2);
    ASSERT_TRUE(reload("b3"));
    ASSERT_TRUE(page_is("b3", "window.marker === undefined", true));
    EXPECT_EQ(outcome("b3"), "[false,false]");
    // Still 1, the request from the excepted load: the second reload sent none.
    EXPECT_EQ(requests("/excepted.js"), 1u);
    close("b3");
}

TEST_F(Privacy, PrivateTabsAreBlockedToo) {
    const std::string page = loader_page("private", "127.0.0.2");
    // Invoked directly so that the incognito flag can be passed along with the tab's id and
    // address.
    ASSERT_TRUE(invoke_from("main", "create_tab",
                            {{"chrome", "main"},
                             {"id", "b4"},
                             {"url", server().url(page)},
                             {"bounds", bounds(0, 80, 800, 600)},
                             {"incognito", true}}));
    ASSERT_TRUE(loaded("b4", page));
    EXPECT_EQ(outcome("b4"), "[false,false]");
    EXPECT_EQ(requests("/private.js"), 0u);
    close("b4");
}

TEST_F(Privacy, TheShippedListCompilesInTheRealStore) {
    // main() puts the one-host list in the configuration, so this test has to hand the shipped
    // list to the store itself.
    EXPECT_TRUE(prepare_in_store(shipped_block_list()));
}

// Stores a cookie, local storage, a database and a cache in the tab's page.
constexpr char kStoreEverything[] = R"(
    document.cookie = 'kept=1; max-age=3600; path=/';
    localStorage.setItem('kept', '1');
    await new Promise((resolve, reject) => {
        const open = indexedDB.open('kept', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('s');
        open.onsuccess = () => {
            const tx = open.result.transaction('s', 'readwrite');
            tx.objectStore('s').put('1', 'k');
            tx.oncomplete = () => { open.result.close(); resolve(); };
        };
        open.onerror = () => reject(open.error);
    });
    await (await caches.open('kept')).put('/cached', new Response('1'));
    return 'stored';)";

// What the tab's page finds of it.
constexpr char kWhatIsStored[] = R"(
    const databases = (await indexedDB.databases()).map(d => d.name).filter(n => n === 'kept');
    return JSON.stringify({
        cookie: document.cookie.includes('kept=1'),
        local: localStorage.getItem('kept') === '1',
        database: databases.length === 1,
        cache: (await caches.keys()).includes('kept'),
    });)";

// Compared as text with what JSON.stringify returns, so the keys must stay in the order
// kWhatIsStored writes them, without spaces.
constexpr char kAll[] = R"({"cookie":true,"local":true,"database":true,"cache":true})";
constexpr char kNone[] = R"({"cookie":false,"local":false,"database":false,"cache":false})";

// A failed call comes back as its error in angle brackets, which equals neither kAll nor kNone and
// shows up in the failure message.
Json stored(const std::string& id) {
    auto value = call_async("tab-" + id, kWhatIsStored);
    return value ? *value : Json("<" + value.error() + ">");
}

// Marks the page, reloads it and waits until a fresh document has finished loading. The steps stop
// at the first failure, and the marker must be set before the reload or the old page would already
// pass the wait.
bool reloaded(const std::string& id, int marker) {
    return in_tab(id, "window.marker = " + std::to_string(marker)) == marker &&
           static_cast<bool>(invoke_from("main", "reload_tab", {{"id", id}, {"hard", false}})) &&
           page_is(id, "window.marker === undefined && document.readyState === 'complete'", true);
}

// Both tabs load the same path from the same server, but under different hosts, so each has its
// own storage.
TEST_F(Privacy, ClearingASiteEmptiesItAfterTheReloadAndKeepsOthersAndAWipeEmptiesAll) {
    server().set_html("/data", "<!doctype html><title>Data</title>");
    ASSERT_TRUE(create_tab("d1", server().url("/data")));
    ASSERT_TRUE(create_tab("d2", server().url("/data", "localhost")));
    ASSERT_TRUE(loaded("d1", "/data"));
    ASSERT_TRUE(loaded("d2", "/data"));
    for (const char* id : {"d1", "d2"}) {
        ASSERT_EQ(call_async(std::string("tab-") + id, kStoreEverything).value(), "stored");
        ASSERT_EQ(stored(id), kAll) << id;
    }

    // No reload is sent for d1 here: the marker can vanish only if clear_site_data reloads the tab
    // named by tabId.
    ASSERT_EQ(in_tab("d1", "window.marker = 1"), 1);
    ASSERT_TRUE(invoke_from("main", "clear_site_data", {{"host", "127.0.0.1"}, {"tabId", "d1"}}));
    ASSERT_TRUE(
        page_is("d1", "window.marker === undefined && document.readyState === 'complete'", true));
    EXPECT_EQ(stored("d1"), kNone);
    // Reloading d2 makes the check read from a new document, as for d1, rather than from the page
    // that stored the data.
    ASSERT_TRUE(reloaded("d2", 2));
    EXPECT_EQ(stored("d2"), kAll);

    // Fills d1 again, as it was just emptied; d2 still holds its data, so the wipe has something
    // to remove on both hosts.
    ASSERT_TRUE(call_async("tab-d1", kStoreEverything));
    ASSERT_TRUE(invoke_from("main", "wipe_web_data", Json::object()));
    ASSERT_TRUE(reloaded("d1", 3));
    ASSERT_TRUE(reloaded("d2", 4));
    EXPECT_EQ(stored("d1"), kNone);
    EXPECT_EQ(stored("d2"), kNone);
    close("d1");
    close("d2");
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    // Starts from the current configuration and changes only the block list. It has to be set
    // before the browser starts, because start-up asks the store for this list and SetUpTestSuite
    // relies on it being the same one.
    vessaro::Config config = vessaro::config();
    config.block_list = vessaro::test::kTestBlockList;
    vessaro::set_config(config);
    return vessaro::test::run_browser_tests(argc, argv);
}
