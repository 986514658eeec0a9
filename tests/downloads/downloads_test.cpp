// The downloads of tabs end to end over a temporary cache and Downloads folder: staging, the
// table of running downloads, the events the owning chrome hears, and quitting.

#include "downloads/downloads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/download_settings.h"
#include "support/fake_shell.h"
#include "support/temp_dir.h"

namespace vessaro::downloads {
namespace {

// A missing file reads as an empty string, so comparing with non-empty text also proves that the
// file exists.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Drives `Downloads` through the calls an engine makes, `requested` and later `finished` with the
// same key, and reads the outcome from the emitted events and the folders on disk.
class DownloadsTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes the framework skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(dir) << dir.error();
        shell.app.cache = dir / "cache";
        shell.app.downloads = dir / "Downloads";
    }

    // The "tab://download" events so far, as (target, payload).
    std::vector<std::pair<std::string, Json>> events() const {
        std::vector<std::pair<std::string, Json>> out;
        for (const auto& e : shell.events.emitted()) {
            // Runs on every call of this helper, so a test that looks at its events also checks
            // that no other kind was sent.
            EXPECT_EQ(e.event, "tab://download");
            out.emplace_back(e.target, e.payload);
        }
        return out;
    }

    // Starts a download as the engine would and writes its content where it was told to.
    std::filesystem::path start(shell::DownloadKey key, const std::string& url,
                                std::optional<std::string> proposed, const std::string& content,
                                const DownloadOrigin& origin = {"t1", "main", false}) {
        // The download is left running; the test ends it with `finished` or `abandon_all`. A
        // refused request writes nothing and comes back as an empty path.
        auto path = downloads.requested(origin, {key, url, std::move(proposed)});
        if (path) {
            test::write_plain(*path, content);
        }
        return path.value_or("");
    }

    // The order matters: members are destroyed in reverse, so `downloads` goes before the shell it
    // was built on, and the temporary folder goes last.
    test::TempDir dir{"downloads"};
    test::FakeShell shell;
    Downloads downloads{shell.platform, test::download_settings()};
};

TEST_F(DownloadsTest, StagesThenSavesAndReportsEachStepToTheOwner) {
    // With no proposed name, the file is named after the last URL segment, percent-decoded:
    // `My%20Report%2Epdf` becomes `My Report.pdf`.
    const auto staged = start(1, "https://example.com/files/My%20Report%2Epdf", std::nullopt,
                              "%PDF-1.7", {"t1", "win-2", false});
    ASSERT_FALSE(staged.empty());
    EXPECT_EQ(staged.parent_path(), dir / "cache" / "downloads-quarantine");
    // The first number is the same on each run under the fake shell, so the pattern leaves only
    // the second one open.
    EXPECT_TRUE(std::regex_match(staged.filename().string(),
                                 std::regex("1700000000000-[0-9]+-My Report\\.pdf")));
    EXPECT_EQ(downloads.running_count(), 1u);

    downloads.finished(1, true);
    const auto seen = events();
    ASSERT_EQ(seen.size(), 2u);
    // Events go to the window given in the origin, here `win-2`, while the tab travels inside the
    // payload.
    EXPECT_EQ(seen[0].first, "win-2");
    EXPECT_EQ(seen[0].second, (Json{{"tabId", "t1"},
                                    {"id", staged.filename().string()},
                                    {"phase", "started"},
                                    {"filename", "My Report.pdf"}}));
    EXPECT_EQ(seen[1].first, "win-2");
    EXPECT_EQ(seen[1].second["phase"], "unscanned");
    EXPECT_EQ(seen[1].second["path"], (dir / "Downloads" / "My Report.pdf").string());
    EXPECT_EQ(read_text(dir / "Downloads" / "My Report.pdf"), "%PDF-1.7");
    // The staged file was moved, not copied, and the staging folder itself stays.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "cache" / "downloads-quarantine"));
    EXPECT_EQ(downloads.running_count(), 0u);
}

TEST_F(DownloadsTest, TheSameLinkTwiceGivesTwoFilesAndNeitherDisturbsTheOther) {
    const auto first = start(1, "https://example.com/a.txt", "a.txt", "first");
    // Requested while the first is still running, so the staged names must differ even though link
    // and proposed name are the same.
    const auto second = start(2, "https://example.com/a.txt", "a.txt", "second");
    ASSERT_NE(first, second);
    // The first one's end leaves the second, still being written, alone.
    downloads.finished(1, true);
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_EQ(downloads.running_count(), 1u);
    downloads.finished(2, true);
    EXPECT_EQ(read_text(dir / "Downloads" / "a.txt"), "first");
    // The number is added when the file reaches the Downloads folder, where `a.txt` is now taken.
    // The staged file had no such clash.
    EXPECT_EQ(read_text(dir / "Downloads" / "a (1).txt"), "second");
    const auto seen = events();
    ASSERT_EQ(seen.size(), 4u);
    // Events 0 and 1 are the two starts and 2 and 3 the two ends, so this one belongs to the
    // second download and carries the name it was saved under.
    EXPECT_EQ(seen[3].second["filename"], "a (1).txt");
    EXPECT_NE(seen[0].second["id"], seen[1].second["id"]);
}

TEST_F(DownloadsTest, AFailedDownloadLeavesNothingAndAnUnknownEndIsIgnored) {
    const auto staged = start(1, "https://example.com/big.iso", "big.iso", "part");
    downloads.finished(1, false);
    // The first call removed the key from the table, so this repeat, like the key 99 that was
    // never started, adds no event; the count below stays at two.
    downloads.finished(1, false);
    downloads.finished(99, true);
    EXPECT_FALSE(std::filesystem::exists(staged));
    const auto seen = events();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].second["phase"], "error");
    EXPECT_EQ(seen[1].second["reason"], "Download did not complete");
    EXPECT_FALSE(std::filesystem::exists(dir / "Downloads" / "big.iso"));
}

TEST_F(DownloadsTest, WithoutAStagingFolderTheDownloadIsRefused) {
    // Two ways to have no staging folder: no cache path is known, or a plain file sits at that
    // path and no folder can be made beneath it.
    for (const bool cache_known : {false, true}) {
        SCOPED_TRACE(cache_known ? "a file where the cache should be" : "no cache directory");
        if (cache_known) {
            test::write_plain(dir / "cache-file", "x");
            shell.app.cache = dir / "cache-file";
        } else {
            shell.app.cache.reset();
        }
        // Key 1 serves both rounds, because a refused request is not entered in the table.
        EXPECT_EQ(downloads.requested({"t1", "main", false}, {1, "https://e.com/a.zip", {}}),
                  std::nullopt);
        const auto last = events().back().second;
        EXPECT_EQ(last["phase"], "blocked");
        EXPECT_EQ(last["reason"], "Could not create a secure scan location");
        EXPECT_EQ(last["filename"], "a.zip");
        // No file was staged, so the id is the two numbers alone, without a file name behind them.
        EXPECT_TRUE(std::regex_match(last["id"].get<std::string>(), std::regex("[0-9]+-[0-9]+")));
        EXPECT_EQ(downloads.running_count(), 0u);
    }
}

TEST_F(DownloadsTest, QuittingDeletesTheStagingFilesOfRunningDownloads) {
    const auto a = start(1, "https://example.com/a.bin", "a.bin", "aaa");
    const auto b = start(2, "https://example.com/b.bin", "b.bin", "bbb", {"t2", "main", true});
    // The files must be gone when this returns, without waiting for the engine to report an end
    // for either download.
    downloads.abandon_all();
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_EQ(downloads.running_count(), 0u);
    // The engine's cancellation arrives after that and finds nothing.
    downloads.finished(1, false);
    // These are the two starts; abandoning a download sends no event of its own.
    EXPECT_EQ(events().size(), 2u);
}

TEST_F(DownloadsTest, TheScanServiceHearsTheDigestAndItsVerdictCounts) {
    auto settings = test::download_settings();
    settings.scan_endpoint = "http://127.0.0.1:9/scan";
    // A second instance on the same fake shell, so `events()` sees what it emits and `shell.http`
    // supplies the answers to its scan requests.
    Downloads scanned{shell.platform, std::move(settings)};
    // An empty `answer` stands for a failed request. The file is then still saved, but reported as
    // `unscanned`.
    const struct {
        std::optional<std::string> answer;
        const char* phase;
    } cases[] = {
        {R"({"verdict":"clean"})", "saved"},
        {R"({"verdict":"malicious","label":"Test.Eicar","riskScore":99})", "blocked"},
        {std::nullopt, "unscanned"},
    };
    shell::DownloadKey key = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        if (c.answer) {
            shell.http.answer("http://127.0.0.1:9/scan", *c.answer);
        } else {
            shell.http.answer("http://127.0.0.1:9/scan", Error{"HTTP status 500"});
        }
        const auto staged = scanned.requested({"t1", "main", false},
                                              {key, "https://e.com/x.txt", std::string("x.txt")});
        ASSERT_TRUE(staged);
        // The request body expected below holds the SHA-256 and the length of exactly these three
        // bytes, so new content would need a new digest and size.
        test::write_plain(*staged, "abc");
        scanned.finished(key++, true);
        const auto last = events().back().second;
        EXPECT_EQ(last["phase"], c.phase);
        // Holds for the blocked file too: whatever the verdict, nothing stays in staging.
        EXPECT_FALSE(std::filesystem::exists(*staged));
        const auto request = shell.http.requests().back();
        EXPECT_EQ(request.url, "http://127.0.0.1:9/scan");
        // Compared as text, so the order of the two keys is fixed as well.
        EXPECT_EQ(
            request.body,
            R"({"sha256":"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad","size":3})");
        EXPECT_EQ(request.limits.timeout, std::chrono::seconds(10));
    }
    // A round emits a start and an end, so the ends sit at 1, 3 and 5, in the order of the table.
    // The label from the service comes back as the reason.
    EXPECT_EQ(events()[1].second["path"], (dir / "Downloads" / "x.txt").string());
    EXPECT_EQ(events()[3].second["reason"], "Test.Eicar");
    EXPECT_EQ(events()[3].second["riskScore"], 99);
    EXPECT_EQ(events()[5].second["reason"],
              "Saved without full malware scan (scan service unavailable)");
}

}  // namespace
}  // namespace vessaro::downloads
