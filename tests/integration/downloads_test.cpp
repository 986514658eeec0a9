// Downloads in the running browser: links and responses that save a file, what the user's
// Downloads folder (found through the desktop's user directories) ends up holding, what is
// refused, and the events the owning chrome hears. Run twice: without a scan service, and with
// a scan service played by the loopback server ("--scan-service", the DownloadScan tests).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/config.h"
#include "base/labels.h"
#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/desktop_input.h"
#include "support/loopback_server.h"
#include "support/tab_driving.h"

namespace vessaro::test {
namespace {

namespace fs = std::filesystem;

LoopbackServer* g_server = nullptr;

LoopbackServer& server() {
    return *g_server;
}

// The Downloads folder the desktop's user directories name (not ~/Downloads).
fs::path downloads_folder() {
    return fs::path(std::getenv("HOME")) / "Fetched";
}

fs::path staging_folder() {
    return fs::path(std::getenv("XDG_CACHE_HOME")) / "com.vessaro.browser" / "downloads-quarantine";
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

LoopbackServer::Response attachment(const std::string& filename, std::string body,
                                    const std::string& type = "application/octet-stream") {
    return {200,
            type,
            std::move(body),
            {{"Content-Disposition", "attachment; filename=\"" + filename + "\""}}};
}

// The "tab://download" payloads of tab `id` that the chrome `chrome` heard.
std::vector<Json> downloads_of(const std::string& id, const std::string& chrome = "main") {
    std::vector<Json> mine;
    for (const auto& payload : events(chrome, "tab://download")) {
        if (payload.value("tabId", "") == id) {
            mine.push_back(payload);
        }
    }
    return mine;
}

// Waits until tab `id` has `count` downloads that ended (any phase but "started") and answers
// all its download payloads.
std::vector<Json> ended(const std::string& id, size_t count) {
    std::vector<Json> seen;
    wait_until(
        [&] {
            seen = downloads_of(id);
            size_t done = 0;
            for (const auto& payload : seen) {
                done += payload["phase"] != "started" ? 1 : 0;
            }
            return done >= count;
        },
        30s);
    return seen;
}

class Downloads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { collect_events("main"); }

    void SetUp() override {
        fs::remove_all(downloads_folder());
        fs::create_directories(downloads_folder());
        server().set_html("/page", "<a id=get href='/file'>get</a>");
    }

    void TearDown() override {
        // Whatever a test left running or staged must not reach the next one.
        EXPECT_TRUE(wait_until([] { return names_in(staging_folder()).empty(); }))
            << "the staging folder still holds files";
    }

    // A tab on /page that follows its link to /file.
    std::vector<Json> download(const std::string& id, size_t count = 1) {
        EXPECT_TRUE(create_tab(id, server().url("/page")));
        EXPECT_TRUE(loaded(id, "/page"));
        for (size_t i = 0; i < count; ++i) {
            in_tab(id, "document.getElementById('get').click(), true");
        }
        return ended(id, count);
    }
};

TEST_F(Downloads, AnAttachmentIsStagedCheckedAndSavedInTheUsersDownloadsFolder) {
    server().set("/file", attachment("report.pdf", "%PDF-1.7 a report"));
    const auto seen = download("d1");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]["phase"], "started");
    EXPECT_EQ(seen[0]["filename"], "report.pdf");
    EXPECT_EQ(seen[1]["phase"], "unscanned");
    EXPECT_EQ(seen[1]["id"], seen[0]["id"]);
    EXPECT_EQ(seen[1]["reason"], "Saved without full malware scan (scan endpoint not configured)");
    EXPECT_EQ(seen[1]["path"], (downloads_folder() / "report.pdf").string());
    EXPECT_EQ(read_file(downloads_folder() / "report.pdf"), "%PDF-1.7 a report");
    EXPECT_EQ(names_in(downloads_folder()), (std::set<std::string>{"report.pdf"}));
    EXPECT_FALSE(fs::exists(fs::path(std::getenv("HOME")) / "report.pdf"));
    close("d1");
}

TEST_F(Downloads, LinksWithTheDownloadAttributeAndUnshowableResponsesSaveToo) {
    const std::string zip = std::string("PK\x03\x04", 4) + "zipped";
    server().set("/archive", {200, "application/octet-stream", zip, {}});
    server().set("/notes", {200, "text/plain", "plain notes", {}});
    server().set_html("/page",
                      "<a id=get download='my notes.txt' href='/notes'>n</a>"
                      "<a id=bin href='/archive'>a</a>");
    ASSERT_TRUE(create_tab("d2", server().url("/page")));
    ASSERT_TRUE(loaded("d2", "/page"));
    in_tab("d2", "document.getElementById('get').click(), true");
    ended("d2", 1);
    in_tab("d2", "document.getElementById('bin').click(), true");
    const auto seen = ended("d2", 2);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(read_file(downloads_folder() / "my notes.txt"), "plain notes");
    // A name without an extension takes the one its content shows.
    EXPECT_EQ(seen[3]["filename"], "archive.zip");
    EXPECT_EQ(read_file(downloads_folder() / "archive.zip"), zip);
    close("d2");
}

TEST_F(Downloads, ProgramsAndScriptsAreRefusedWhateverTheServerClaims) {
    const struct {
        const char* what;
        LoopbackServer::Response response;
        const char* filename;
        const char* reason;
        int score;
    } cases[] = {
        {"a PE program", attachment("setup.exe", "MZ\x90\x00 program"), "setup.exe",
         "Windows executable (PE/EXE/DLL)", 95},
        {"a PE program named as a PDF", attachment("report.pdf", "MZ lies", "application/pdf"),
         "report.pdf", "Windows executable (PE/EXE/DLL)", 95},
        {"an ELF program sent as text",
         attachment("readme.txt",
                    "\x7f"
                    "ELF\x02",
                    "text/plain"),
         "readme.txt", "Linux/Unix executable (ELF)", 95},
        {"a script", attachment("install", "#!/bin/sh\necho owned"), "install",
         "Script file (shebang detected)", 80},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server().set("/file", c.response);
        const std::string id = "x" + std::to_string(n++);
        const auto seen = download(id);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1]["phase"], "blocked");
        EXPECT_EQ(seen[1]["filename"], c.filename);
        EXPECT_EQ(seen[1]["reason"], c.reason);
        EXPECT_EQ(seen[1]["riskScore"], c.score);
        EXPECT_FALSE(seen[1].contains("path"));
        close(id);
    }
    EXPECT_TRUE(names_in(downloads_folder()).empty());
}

TEST_F(Downloads, NamesAreCleanedAndNeverReplaceAFile) {
    server().set("/file", attachment("../../.bashrc", "alias ls=rm"));
    auto seen = download("n1");
    ASSERT_EQ(seen.size(), 2u);
    const std::string saved = seen[1].value("filename", "");
    EXPECT_EQ(saved.find('/'), std::string::npos);
    EXPECT_EQ(seen[1]["path"], (downloads_folder() / saved).string());
    EXPECT_FALSE(fs::exists(fs::path(std::getenv("HOME")) / ".bashrc"));
    close("n1");

    // A file of that name is there already; two quick clicks on the same link (one that
    // downloads without leaving the page) give two new files.
    std::ofstream(downloads_folder() / "a.txt") << "old";
    server().set("/file", attachment("a.txt", "new"));
    server().set_html("/page", "<a id=get download href='/file'>get</a>");
    seen = download("n2", 2);
    EXPECT_EQ(read_file(downloads_folder() / "a.txt"), "old");
    EXPECT_EQ(read_file(downloads_folder() / "a (1).txt"), "new");
    EXPECT_EQ(read_file(downloads_folder() / "a (2).txt"), "new");
    close("n2");
}

TEST_F(Downloads, ACutOffBodyIsAnErrorAndLeavesNothing) {
    auto response = attachment("big.bin", "");
    response.generated_bytes = 4 * 1024 * 1024;
    response.cut_after = 100 * 1024;
    server().set("/file", response);
    const auto seen = download("c1");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1]["phase"], "error");
    EXPECT_EQ(seen[1]["reason"], "Download did not complete");
    EXPECT_TRUE(names_in(downloads_folder()).empty());
    close("c1");
}

TEST_F(Downloads, AFileWhereDownloadsShouldBeKeepsTheDownloadStaged) {
    fs::remove_all(downloads_folder());
    std::ofstream(downloads_folder()) << "not a folder";
    server().set("/file", attachment("kept.txt", "kept"));
    const auto seen = download("f1");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1]["phase"], "error");
    EXPECT_EQ(seen[1]["reason"], "Could not save the downloaded file");
    EXPECT_EQ(read_file(downloads_folder()), "not a folder");
    // The file waits in the staging folder, where the user's data is not lost.
    EXPECT_EQ(names_in(staging_folder()),
              (std::set<std::string>{seen[1]["id"].get<std::string>()}));
    fs::remove(staging_folder() / seen[1]["id"].get<std::string>());
    fs::remove(downloads_folder());
    close("f1");
}

TEST_F(Downloads, APrivateTabSavesLikeAnyOtherAndLeavesNothingStaged) {
    fs::remove_all(downloads_folder());
    std::ofstream(downloads_folder()) << "not a folder";
    server().set("/file", attachment("private.txt", "mine"));
    ASSERT_TRUE(invoke_from("main", "create_tab",
                            {{"chrome", "main"},
                             {"id", "p1"},
                             {"url", server().url("/page")},
                             {"bounds", bounds(0, 80, 800, 600)},
                             {"incognito", true}}));
    ASSERT_TRUE(loaded("p1", "/page"));
    in_tab("p1", "document.getElementById('get').click(), true");
    auto seen = ended("p1", 1);
    ASSERT_EQ(seen.size(), 2u);
    // Even a download that cannot be saved leaves no trace of a private tab.
    EXPECT_EQ(seen[1]["phase"], "error");
    EXPECT_TRUE(names_in(staging_folder()).empty());

    fs::remove(downloads_folder());
    fs::create_directories(downloads_folder());
    in_tab("p1", "document.getElementById('get').click(), true");
    seen = ended("p1", 2);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3]["phase"], "unscanned");
    EXPECT_EQ(read_file(downloads_folder() / "private.txt"), "mine");
    close("p1");
}

// Logs, in a window's chrome, every download notice it shows ("tone: text"), in order.
void log_notices(const std::string& window) {
    ASSERT_TRUE(eval(window, R"((() => {
        if (window.__notices) return true;
        window.__notices = [];
        const note = () => {
            for (const pill of document.querySelectorAll('.download-pill')) {
                const tone = [...pill.classList].find((c) => /^download-pill-/.test(c));
                const entry = tone.slice('download-pill-'.length) + ': ' + pill.textContent;
                if (!window.__notices.includes(entry)) window.__notices.push(entry);
            }
        };
        new MutationObserver(note).observe(document.body,
            {subtree: true, childList: true, characterData: true});
        return true;
    })())"));
}

std::vector<std::string> notices(const std::string& window) {
    auto seen = eval(window, "window.__notices");
    return seen && seen->is_array() ? seen->get<std::vector<std::string>>()
                                    : std::vector<std::string>{};
}

bool notice_seen(const std::string& window, const std::string& entry) {
    return wait_until([&] {
        const auto seen = notices(window);
        return std::find(seen.begin(), seen.end(), entry) != seen.end();
    });
}

int pills(const std::string& window) {
    auto count = eval(window, "document.querySelectorAll('.download-pill').length");
    return count && count->is_number() ? count->get<int>() : -1;
}

// Clicks, with the real pointer, the link of the page in the window's tab `id`.
// Clicks the page's link once the page has stopped moving: after a typed address the toolbar
// slides away and the page rises with it.
void click_link(const std::string& window, const std::string& id) {
    const std::string label = labels::tab_label(id);
    std::optional<shell::Rect> view;
    ASSERT_TRUE(wait_until([&] {
        const auto before = web_view_placement(label);
        std::this_thread::sleep_for(200ms);
        view = web_view_placement(label);
        return before && view && before->x == view->x && before->y == view->y;
    }));
    const auto link = element_rect(label, "#get");
    ASSERT_TRUE(link && view);
    click_in_window(window,
                    {view->x + link->x + link->width / 2, view->y + link->y + link->height / 2});
}

TEST(DownloadNotices, TheOwnerWindowShowsEachStepUntilTheNoticeLeaves) {
    fs::remove_all(downloads_folder());
    fs::create_directories(downloads_folder());
    // The notices of earlier downloads leave first: a tall stack of them would push the page
    // out of the window.
    ASSERT_TRUE(wait_for_chrome("main"));
    ASSERT_TRUE(wait_until([] { return pills("main") == 0; }, 20s));
    LoopbackServer::Response big = attachment("report.pdf", "");
    big.generated_bytes = 32 * 1024 * 1024;
    server().set("/file", big);
    // The link sits low on the page, away from where the suggestion panel shows while typing.
    server().set_html("/page",
                      "<title>Reports</title><a id=get href='/file' "
                      "style='position:fixed;left:40px;bottom:40px'>Get the report</a>");
    ASSERT_TRUE(wait_for_chrome("main"));
    ASSERT_TRUE(activate_window("main"));
    log_notices("main");
    // A second window, which must show nothing of the first one's downloads.
    const auto before = browser().windows.window_labels();
    ASSERT_TRUE(invoke_from("main", "open_window", {{"url", server().url("/page")}}));
    const std::string other = new_browser_window(before);
    ASSERT_FALSE(other.empty());
    ASSERT_TRUE(wait_for_chrome(other));
    log_notices(other);

    // The user types the page's address into the first window and clicks the link.
    ASSERT_TRUE(activate_window("main"));
    ASSERT_TRUE(focus_address_field());
    ASSERT_TRUE(type_address(server().url("/page")));
    press_keys("Return");
    ASSERT_TRUE(wait_until([] { return strip().ends_with("Reports"); })) << strip();
    ASSERT_FALSE(tab_ids().empty());
    const std::string id = tab_ids().back();
    ASSERT_TRUE(loaded(id, "/page"));
    click_link("main", id);

    EXPECT_TRUE(notice_seen("main", "ok: Scanning report.pdf...")) << to_json_text(notices("main"));
    // The notice row pushes the page down rather than hiding under it.
    EXPECT_TRUE(wait_until([&] {
        auto bar =
            eval("main", "document.querySelector('.chrome-bar').getBoundingClientRect().bottom");
        auto view = web_view_placement(labels::tab_label(id));
        return bar && bar->is_number() && view && view->y >= bar->get<double>() - 0.5;
    }));
    EXPECT_TRUE(notice_seen("main",
                            "warn: report.pdf — Saved without full malware scan (scan "
                            "endpoint not configured)"))
        << to_json_text(notices("main"));
    std::error_code no_file;
    EXPECT_EQ(fs::file_size(downloads_folder() / "report.pdf", no_file), 32u * 1024 * 1024);
    EXPECT_TRUE(wait_until([] { return pills("main") == 0; }, 10s));

    // A program gives the danger notice and is not kept.
    server().set("/file", attachment("setup.exe", "MZ program"));
    in_tab(id, "document.getElementById('get').click(), true");
    EXPECT_TRUE(notice_seen("main", "danger: Blocked setup.exe — Windows executable (PE/EXE/DLL)"))
        << to_json_text(notices("main"));
    EXPECT_FALSE(fs::exists(downloads_folder() / "setup.exe"));
    EXPECT_TRUE(notices(other).empty()) << to_json_text(notices(other));
    browser().windows.close_window(other);
}

class DownloadScan : public Downloads {};

TEST_F(DownloadScan, TheServiceHearsTheDigestAndDecides) {
    const struct {
        LoopbackServer::Response verdict;
        const char* phase;
        const char* reason;
    } cases[] = {
        {{200, "application/json", R"({"verdict":"clean"})", {}}, "saved", nullptr},
        {{200,
          "application/json",
          R"({"verdict":"malicious","label":"Test.Eicar","riskScore":99})",
          {},
          0,
          0},
         "blocked",
         "Test.Eicar"},
        {{500, "text/plain", "down", {}},
         "unscanned",
         "Saved without full malware scan (scan service unavailable)"},
    };
    server().set("/file", attachment("scanned.txt", "abc"));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        server().set("/scan", c.verdict);
        const std::string id = "s" + std::to_string(n++);
        const auto seen = download(id);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1]["phase"], c.phase);
        if (c.reason) {
            EXPECT_EQ(seen[1]["reason"], c.reason);
        } else {
            EXPECT_FALSE(seen[1].contains("reason"));
        }
        EXPECT_EQ(fs::exists(downloads_folder() / "scanned.txt"),
                  std::string(c.phase) != "blocked");
        fs::remove(downloads_folder() / "scanned.txt");
        const auto asked = server().requests_for("/scan");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(
            parse_json(asked.back().body),
            (Json{{"sha256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
                  {"size", 3}}));
        close(id);
    }
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    // The desktop names the Downloads folder in the user directories file; it is read once,
    // before the browser starts.
    const char* home = std::getenv("HOME");
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    if (!home || !config_home) {
        std::fprintf(stderr, "run under tests/support/session.sh\n");
        return 2;
    }
    std::ofstream(std::filesystem::path(config_home) / "user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
    test::g_server = new test::LoopbackServer;
    bool scan_service = false;
    for (int i = 1; i < argc; ++i) {
        scan_service = scan_service || std::strcmp(argv[i], "--scan-service") == 0;
    }
    if (scan_service) {
        Config config = vessaro::config();
        config.scan_endpoint = test::g_server->url("/scan");
        set_config(config);
        ::testing::GTEST_FLAG(filter) = "DownloadScan.*";
    } else {
        ::testing::GTEST_FLAG(filter) = "-DownloadScan.*";
    }
    return test::run_browser_tests(argc, argv, test::record_main_chrome);
}
