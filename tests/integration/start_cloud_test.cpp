// The start page and the account's cloud copy in the running browser, typed into and clicked
// as a user does, with the service, its account emulator and its stored documents played by
// the loopback stand-in (devservice/main.mjs): the signed-out face by the hour, the signed-in
// face and its tiles, the cloud document following the windows' tabs and saved pages, the
// restore offer after a reset, the stored documents down or hanging while the journal waits,
// and documents the browser did not write.
//
// The hour is the browser's local time: the test sets TZ before the browser starts so that
// the local hour is VESSARO_TEST_HOUR (11 when unset), whatever the time of the run.
//
// The tests are one walk, in order: each starts from what the one before it left. With
// VESSARO_SCREENSHOT_DIR set (tools/screenshots.sh), the walk also takes the start page's
// screenshots for the documentation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/labels.h"
#include "support/account_driving.h"
#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/desktop_input.h"
#include "support/service_standin.h"

namespace vessaro::test {
namespace {

std::string& service() {
    static std::string origin;
    return origin;
}

int& local_hour() {
    static int hour = 11;
    return hour;
}

// The seeded person of the stand-in, and her document of browser state.
const std::string kAdaUid = "AdaLovelace00000000000000001";
const std::string kStatePath = "users/" + kAdaUid + "/browserSession/state";

// ---- The stored documents ----

// The plain fields of a stored document, null when it is missing.
Json stored_document(const std::string& path) {
    auto answer = parse_json(service_standin_get("/__stand-in/firestore?path=" + path));
    return answer && answer->is_object() && answer->contains("data") ? (*answer)["data"]
                                                                     : Json(nullptr);
}

// The addresses of the cloud document's session tabs, or of its saved pages.
std::vector<std::string> cloud_urls(const std::string& field) {
    std::vector<std::string> urls;
    const Json state = stored_document(kStatePath);
    if (!state.is_object() || !state.contains(field)) {
        return urls;
    }
    const Json& list =
        field == "session" && state[field].is_object() ? state[field]["tabs"] : state[field];
    if (list.is_array()) {
        for (const auto& entry : list) {
            if (entry.is_object() && entry["url"].is_string()) {
                urls.push_back(entry["url"].get<std::string>());
            }
        }
    }
    return urls;
}

bool holds(const std::vector<std::string>& urls, const std::string& url) {
    return std::find(urls.begin(), urls.end(), url) != urls.end();
}

std::string listed(const std::vector<std::string>& urls) {
    std::string text;
    for (const auto& url : urls) {
        text += url + " ";
    }
    return text;
}

// ---- The journal ----

// The ids of the journal's records of a kind.
std::set<uint64_t> journal_ids(const std::string& kind = "") {
    std::set<uint64_t> ids;
    auto lines = invoke_from("main", "telemetry_peek", {{"limit", 500}});
    if (!lines || !lines->is_array()) {
        return ids;
    }
    for (const Json& line : *lines) {
        auto entry = parse_json(line.get<std::string>());
        if (entry && entry->is_object() && (kind.empty() || (*entry)["kind"] == kind) &&
            (*entry)["id"].is_number_unsigned()) {
            ids.insert((*entry)["id"].get<uint64_t>());
        }
    }
    return ids;
}

// ---- The start page ----

std::string start_text(const std::string& selector) {
    auto text = chrome_value("document.querySelector('" + selector + "')?.textContent ?? ''");
    return text.is_string() ? text.get<std::string>() : "<unreadable>";
}

// Opens `url` in a new tab of the main window by typing it into the address field; answers the
// tab's id once its page loaded.
std::string open_typed(const std::string& url) {
    const Mark from = mark();
    EXPECT_TRUE(new_tab_with_keys());
    EXPECT_TRUE(wait_until([] { return chrome_shows("!!document.querySelector('.start')"); }));
    EXPECT_TRUE(type_address(url));
    press_keys("Return");
    std::string id;
    EXPECT_TRUE(wait_until([&] {
        id = tab_at(url, from);
        return !id.empty() && in_page(id, "document.readyState") == Json("complete");
    })) << url
        << "\nstrip: " << strip()
        << "\nfield: " << chrome_value("document.querySelector('.address-field')?.value ?? ''");
    // The toolbar shown for the typing goes away once the page is there (no assertion: it may
    // stay under the pointer).
    wait_until([] { return !toolbar_revealed(); }, 5s);
    return id;
}

// Signs Ada in through the card of a new start tab and waits for her page to know her.
void sign_in_as_ada() {
    const Mark from = mark();
    ASSERT_NO_FATAL_FAILURE(sign_in_with_email("ada@example.test", "correct horse"));
    std::string me;
    ASSERT_TRUE(wait_until([&] { return !(me = tab_at(service() + "/me", from)).empty(); }, 20s))
        << card_error();
    EXPECT_TRUE(wait_until([&] { return page_identity(me) == "signed in as Ada Lovelace"; }, 30s))
        << page_identity(me);
    EXPECT_TRUE(wait_until([] { return chip_label() == "Account: Ada Lovelace"; }));
}

// ---- The walk ----

TEST(StartPage, SignedOutItsFaceFollowsTheHour) {
    ASSERT_NO_FATAL_FAILURE(keep_application_running());
    if (shooting()) {
        browser().windows.set_window_size("main", {1100, 720}, shell::Unit::Logical);
    }
    ASSERT_NO_FATAL_FAILURE(show_card("chooser"));
    // The browser's local hour is the one the test set (or the next, at the turn of an hour).
    const auto hour = chrome_value("new Date().getHours()");
    ASSERT_TRUE(hour.is_number_integer()) << hour;
    EXPECT_TRUE(hour.get<int>() == local_hour() || hour.get<int>() == (local_hour() + 1) % 24)
        << hour;
    const bool day = hour.get<int>() >= 6 && hour.get<int>() < 18;
    const std::string face = day ? "start-day" : "start-night";
    const std::string other = day ? "start-night" : "start-day";
    EXPECT_TRUE(wait_until([&] {
        return chrome_shows("!!document.querySelector('.start.start-clean." + face + "')");
    })) << chrome_value("document.querySelector('.start')?.className");
    EXPECT_FALSE(chrome_shows("!!document.querySelector('.start." + other + "')"));
    EXPECT_EQ(chip_label(), "Account");
    point_in_window("main", {20, 400});
    ASSERT_NO_FATAL_FAILURE(
        shoot_main(day ? "start-signed-out-day.png" : "start-signed-out-night.png"));
}

TEST(StartPage, SignedInItGreetsTheUserAndItsTilesOpenTheServicesPages) {
    // Ada's own colours are the Space mood's dark ones; the light face first.
    ASSERT_EQ(service_standin_post("/__stand-in/profile",
                                   to_json_text(Json{{"mood", "vessaro"}, {"mode", "light"}})),
              200);
    ASSERT_NO_FATAL_FAILURE(sign_in_as_ada());
    ASSERT_TRUE(new_tab_with_keys());
    ASSERT_TRUE(wait_until([] {
        return start_text(".start-greeting").find("Ada") != std::string::npos;
    })) << start_text(".start");
    EXPECT_FALSE(chrome_shows("!!document.querySelector('.start-clean')"));
    EXPECT_TRUE(chrome_shows("!!document.querySelector('.start-agenda')"));
    EXPECT_EQ(chrome_value("[...document.querySelectorAll('.start-tile .start-tile-label')]"
                           ".map((e) => e.textContent).join(',')"),
              Json("Today,Find,Notes,Files,People,Settings"));

    // A tile opens its page on the service in the start tab.
    const Mark from = mark();
    ASSERT_NO_FATAL_FAILURE(click(".start-tile:nth-child(3)"));
    std::string notes;
    ASSERT_TRUE(wait_until([&] { return !(notes = tab_at(service() + "/notes", from)).empty(); }));
    EXPECT_TRUE(wait_until([&] {
        return in_page(notes, "document.readyState === 'complete' && location.pathname") ==
               Json("/notes");
    }));

    // Again a start tab, with the recent addresses under the tiles.
    ASSERT_TRUE(new_tab_with_keys());
    EXPECT_TRUE(
        wait_until([] { return chrome_shows("!!document.querySelector('.start-recents')"); }));
    if (shooting()) {
        // Tall enough for the recent addresses under the tiles.
        browser().windows.set_window_size("main", {1100, 960}, shell::Unit::Logical);
        ASSERT_NO_FATAL_FAILURE(put_away_suggestions());
        point_in_window("main", {20, 400});
        ASSERT_NO_FATAL_FAILURE(shoot_main("start-signed-in.png"));
    }
}

TEST(StartPage, TheUsersMoodColoursTheChromeAndTheStartPage) {
    ASSERT_EQ(service_standin_post("/__stand-in/profile",
                                   to_json_text(Json{{"mood", "space"}, {"mode", "dark"}})),
              200);
    // The service's page publishes the changed identity when it loads.
    ASSERT_FALSE(open_typed(service() + "/me").empty());
    EXPECT_TRUE(wait_until([] {
        return chrome_value("document.documentElement.dataset.chromeTone") == Json("dark");
    })) << chrome_value("document.documentElement.dataset.chromeTone");
    ASSERT_TRUE(new_tab_with_keys());
    EXPECT_TRUE(
        wait_until([] { return start_text(".start-greeting").find("Ada") != std::string::npos; }));
    if (shooting()) {
        ASSERT_NO_FATAL_FAILURE(put_away_suggestions());
        point_in_window("main", {20, 400});
        ASSERT_NO_FATAL_FAILURE(shoot_main("start-space-dark.png"));
        browser().windows.set_window_size("main", {1100, 720}, shell::Unit::Logical);
    }
}

TEST(CloudCopy, TheDocumentFollowsTheTabs) {
    const std::string files = service() + "/files";
    const std::string id = open_typed(files);
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(wait_until([&] { return holds(cloud_urls("session"), files); }, 30s))
        << listed(cloud_urls("session"));
    // Closing the tab takes it out of the document.
    ASSERT_TRUE(activate_window("main"));
    press_keys("ctrl+w");
    EXPECT_TRUE(wait_until([&] { return !holds(cloud_urls("session"), files); }, 30s))
        << listed(cloud_urls("session"));
    EXPECT_FALSE(cloud_urls("session").empty());
}

TEST(CloudCopy, TwoWindowsLeaveTheLastChangedSessionAndBothWindowsSavedPages) {
    const std::string mine = service() + "/find";
    ASSERT_FALSE(open_typed(mine).empty());
    ASSERT_NO_FATAL_FAILURE(save_active_page());

    const std::string theirs = service() + "/people";
    const auto labels = browser().windows.window_labels();
    ASSERT_TRUE(invoke_from("main", "open_window", {{"url", theirs}, {"title", nullptr}}));
    const std::string other = new_browser_window(labels);
    ASSERT_FALSE(other.empty());
    ASSERT_TRUE(wait_for_chrome(other));
    // The other window changed last: its session is the document's.
    EXPECT_TRUE(wait_until(
        [&] {
            const auto urls = cloud_urls("session");
            return holds(urls, theirs) && !holds(urls, mine);
        },
        30s))
        << listed(cloud_urls("session"));

    // The other window saves its page with its own star.
    ASSERT_TRUE(activate_window(other));
    const int saved = std::max(0, stored_list_size("saved"));
    const auto revealed = [&] {
        return chrome_shows("!!document.querySelector('.chrome-bar .toolbar')", other);
    };
    if (!revealed()) {
        ASSERT_TRUE(wait_until([&] {
            return element_rect(other, ".tab-strip [role=tab][aria-selected=true]").has_value();
        }));
        ASSERT_TRUE(click_chrome_element(other, ".tab-strip [role=tab][aria-selected=true]"));
    }
    ASSERT_TRUE(wait_until(revealed));
    ASSERT_NO_FATAL_FAILURE(click(".star-button", other));
    ASSERT_TRUE(wait_until([&] { return stored_list_size("saved") == saved + 1; }));
    press_keys("Escape");
    EXPECT_TRUE(wait_until(
        [&] {
            const auto urls = cloud_urls("saved");
            return holds(urls, mine) && holds(urls, theirs);
        },
        30s))
        << listed(cloud_urls("saved"));

    // The main window changes next: the document's session is its again.
    const std::string settings = service() + "/settings";
    ASSERT_FALSE(open_typed(settings).empty());
    EXPECT_TRUE(wait_until(
        [&] {
            const auto urls = cloud_urls("session");
            return holds(urls, settings) && holds(urls, mine) && !holds(urls, theirs);
        },
        30s))
        << listed(cloud_urls("session"));
}

TEST(CloudCopy, WithTheStoredDocumentsDownOrHangingTheBrowserGoesOnAndTheJournalWaits) {
    // The stored documents come back up however the test ends.
    struct BackUp {
        ~BackUp() { service_standin_post("/__stand-in/switches", R"({"firestore":"up"})"); }
    } back_up;
    std::set<uint64_t> waiting;
    for (const std::string state : {"down", "hang"}) {
        SCOPED_TRACE(state);
        ASSERT_NO_FATAL_FAILURE(set_switches({{"firestore", state}}));
        ASSERT_TRUE(invoke_from("main", "telemetry_record",
                                {{"kind", "cloud_probe"}, {"data", {{"firestore", state}}}}));
        // Tabs open and pages save at once, locally.
        const std::string url = service() + (state == "down" ? "/notes?down" : "/notes?hang");
        ASSERT_FALSE(open_typed(url).empty());
        ASSERT_NO_FATAL_FAILURE(save_active_page());
        EXPECT_FALSE(holds(cloud_urls("saved"), url));
    }
    waiting = journal_ids("cloud_probe");
    EXPECT_EQ(waiting.size(), 2u);

    // Back up: the journal's records become documents, and the journal empties of them; the
    // cloud copy catches up with the saved pages.
    ASSERT_NO_FATAL_FAILURE(set_switches({{"firestore", "up"}}));
    EXPECT_TRUE(wait_until(
        [&] {
            for (const auto id : waiting) {
                if (stored_document("users/" + kAdaUid + "/browserDiagnostics/" +
                                    std::to_string(id))
                        .is_null()) {
                    return false;
                }
            }
            return true;
        },
        150s));
    for (const auto id : waiting) {
        const Json stored =
            stored_document("users/" + kAdaUid + "/browserDiagnostics/" + std::to_string(id));
        EXPECT_NE(to_json_text(stored).find("cloud_probe"), std::string::npos) << stored;
    }
    EXPECT_TRUE(wait_until([] { return journal_ids().empty(); }, 150s)) << journal_ids().size();
    EXPECT_TRUE(wait_until(
        [&] {
            const auto urls = cloud_urls("saved");
            return holds(urls, service() + "/notes?down") && holds(urls, service() + "/notes?hang");
        },
        150s))
        << listed(cloud_urls("saved"));
}

TEST(CloudCopy, TheResetEmptiesTheDocument) {
    ASSERT_FALSE(stored_document(kStatePath).is_null());
    ASSERT_NO_FATAL_FAILURE(clear_for_next_user());
    EXPECT_TRUE(wait_until([] {
        const Json state = stored_document(kStatePath);
        return state.is_object() && state["session"].is_null() && state["saved"] == Json::array();
    })) << stored_document(kStatePath);
}

// A session of three tabs, as another device of the user left it.
Json three_tab_document() {
    Json tabs = Json::array();
    for (const char* page : {"notes", "files", "people"}) {
        tabs.push_back(
            {{"url", service() + "/" + page + "?cloud"}, {"title", std::string("Cloud ") + page}});
    }
    return {{"session",
             {{"tabs", tabs}, {"groups", Json::array()}, {"activeIndex", 1}, {"savedAt", 1}}},
            {"saved", Json::array()},
            {"updatedAt", 1}};
}

TEST(CloudCopy, AFreshSignInIsOfferedTheCloudsTabs) {
    ASSERT_EQ(service_standin_write_document(kStatePath, three_tab_document()), 200);
    reopen_main_window();
    ASSERT_NO_FATAL_FAILURE(sign_in_as_ada());
    ASSERT_TRUE(wait_until(
        [] { return start_text(".restore-pill").find("Restore 3 tabs") != std::string::npos; },
        30s))
        << start_text(".restore-pill");
    ASSERT_NO_FATAL_FAILURE(shoot_main("start-cloud-restore.png"));
    ASSERT_NO_FATAL_FAILURE(click(".restore-pill-restore"));
    EXPECT_TRUE(wait_until([] {
        const std::string tabs = strip();
        return tabs.find("Cloud notes") != std::string::npos &&
               tabs.find("*Cloud files") != std::string::npos &&
               tabs.find("Cloud people") != std::string::npos;
    })) << strip();
    EXPECT_FALSE(chrome_shows("!!document.querySelector('.restore-pill')"));
}

// Documents the browser did not write: no offer, and the window goes on.
TEST(CloudCopy, AForeignOrDamagedDocumentIsNoOffer) {
    const Json kept = {{"url", service() + "/files?kept"}, {"title", "Kept"}, {"savedAt", 1}};
    const std::vector<std::pair<std::string, Json>> cases = {
        {"damaged",
         {{"session", {{"tabs", "three"}, {"activeIndex", "one"}}},
          {"saved", Json::array({kept, 7, "x"})}}},
        {"foreign",
         {{"session",
           {{"tabs", Json::array({{{"url", "javascript:alert(1)"}, {"title", "x"}},
                                  {{"url", "file:///etc/passwd"}, {"title", "y"}},
                                  {{"url", 12}, {"title", nullptr}}})},
            {"groups", "none"}}},
          {"saved", Json::array({kept, {{"url", "javascript:void 0"}, {"title", "z"}}})},
          {"owner", "someone else"}}},
    };
    for (const auto& [name, document] : cases) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(clear_for_next_user());
        ASSERT_EQ(service_standin_write_document(kStatePath, document), 200);
        reopen_main_window();
        ASSERT_NO_FATAL_FAILURE(sign_in_as_ada());
        // The read is done once the document's one usable saved page shows as saved here; the
        // window works on.
        ASSERT_FALSE(open_typed(kept["url"].get<std::string>()).empty());
        if (!toolbar_revealed()) {
            ASSERT_NO_FATAL_FAILURE(click(".tab-strip [role=tab][aria-selected=true]"));
        }
        EXPECT_TRUE(wait_until(
            [] {
                return chrome_shows(
                    "document.querySelector('.star-button')?.getAttribute('aria-pressed') === "
                    "'true'");
            },
            30s));
        press_keys("Escape");
        EXPECT_FALSE(chrome_shows("!!document.querySelector('.restore-pill')"));
    }
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    // The local hour asked for, through a time zone chosen from the current UTC hour.
    if (const char* wanted = std::getenv("VESSARO_TEST_HOUR")) {
        test::local_hour() = std::atoi(wanted) % 24;
    }
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The zone's offset is what is added to local time to get UTC.
    int offset = ((utc.tm_hour - test::local_hour()) % 24 + 24) % 24;
    offset = offset > 12 ? offset - 24 : offset;
    // (Etc/GMT+N is N hours behind UTC; the engine's time zone library takes only named zones.)
    const std::string zone =
        "Etc/GMT" + std::string(offset >= 0 ? "+" : "") + std::to_string(offset);
    setenv("TZ", zone.c_str(), 1);
    tzset();

    test::service() = test::start_service_standin();
    if (test::service().empty()) {
        return 1;
    }
    test::configure_for_service_standin(test::service());
    const int status = test::run_browser_tests(argc, argv, test::record_main_chrome);
    test::stop_service_standin();
    return status;
}
