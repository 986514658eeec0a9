// What becomes of a download the engine finished writing: the checks of its first bytes, the
// scan service's verdict and the move into Downloads, each ending in one event.

#include "downloads/finished_download.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "downloads/fake_file_ops.h"

namespace vessaro::downloads {
namespace {

using test::FakeFileOps;

// Ends in the dash between id and name, so a file name can be appended directly to form the
// staging path.
constexpr const char* kStaging = "/cache/downloads-quarantine/1700000000000-3-";
const std::string kDownloads = "/home/u/Downloads";

// The members are filled by position, so a change to their order in PendingDownload has to be
// followed here. The id equals the last component of the staging path, and "t1" is the tab the
// events must carry.
PendingDownload pending(const std::string& name, bool is_private = false) {
    return PendingDownload{
        std::string(kStaging) + name, name, "1700000000000-3-" + name, "t1", "main", is_private};
}

// The length of 8 covers exactly the PNG signature; the text after it stands for the remaining
// content.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
// Written as two literals because 'E' is a hex digit, and "\x7fELF" would read it as part of the
// escape.
const std::string kElf = std::string("\x7f") + "ELF\x02\x01\x01";

// In blocked rows `filename` does double duty: it is the name the event reports and the name under
// which nothing may appear in Downloads.
struct FinishCase {
    const char* what;
    std::string name;
    std::string content;
    // The last event's phase, file name, reason and score; the saved file's name when saved.
    std::string phase;
    std::string filename;
    std::optional<std::string> reason;
    std::optional<uint16_t> risk_score;
};

TEST(FinishedDownload, ChecksNamesAndSavesWithoutAScanService) {
    const std::string unscanned(reasons::kNoScanEndpoint);
    // The first bytes decide, not the name: "MZ" alone is enough to block "report.pdf", and an ELF
    // header blocks "readme.txt". A name without an extension gets one from the content, so
    // "photo" with PNG bytes is saved as "photo.png", while "report.pdf" with the same bytes keeps
    // its name. The SVG row needs leading white space skipped and the XML declaration matched in
    // either case. An empty file is no read error and is saved like other unscanned files.
    const FinishCase cases[] = {
        {"a plain file", "notes.txt", "hello", "unscanned", "notes.txt", unscanned, {}},
        {"a PNG without extension", "photo", kPng, "unscanned", "photo.png", unscanned, {}},
        {"SVG behind an upper-case XML declaration",
         "notes",
         "  \n<?XML version=\"1.0\"?><svg/>",
         "unscanned",
         "notes.svg",
         unscanned,
         {}},
        {"an extension is never replaced",
         "report.pdf",
         kPng,
         "unscanned",
         "report.pdf",
         unscanned,
         {}},
        {"a PE program", "setup.exe", "MZ\x90", "blocked", "setup.exe",
         "Windows executable (PE/EXE/DLL)", 95},
        {"a PE program claiming to be a PDF", "report.pdf", "MZ", "blocked", "report.pdf",
         "Windows executable (PE/EXE/DLL)", 95},
        {"an ELF program sent as text", "readme.txt", kElf, "blocked", "readme.txt",
         "Linux/Unix executable (ELF)", 95},
        {"a script", "run", "#!/bin/sh\nrm -rf ~", "blocked", "run",
         "Script file (shebang detected)", 80},
        {"an empty file", "empty.txt", "", "unscanned", "empty.txt", unscanned, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFileOps fs;
        const PendingDownload download = pending(c.name);
        fs.add_file(download.path, c.content);
        // The empty last member means that no scan function is set, so a file that passes the
        // local checks ends as "unscanned" rather than "saved".
        const DownloadEvent event = handle_finished_download(download, {fs, kDownloads, {}});
        EXPECT_EQ(event.tab_id, "t1");
        EXPECT_EQ(event.id, download.id);
        EXPECT_EQ(event.phase, c.phase);
        EXPECT_EQ(event.filename, c.filename);
        EXPECT_EQ(event.reason, c.reason);
        EXPECT_EQ(event.risk_score, c.risk_score);
        // Holds for both outcomes: a saved file was moved away, a blocked one was deleted.
        EXPECT_FALSE(fs.entries.contains(download.path)) << "the staging file stays";
        const std::string saved = kDownloads + "/" + c.filename;
        if (c.phase == "unscanned") {
            EXPECT_EQ(event.path, saved);
            // Has to be an ASSERT, since at() on the next line would throw for a missing entry and
            // hide the real failure.
            ASSERT_TRUE(fs.entries.contains(saved));
            EXPECT_EQ(fs.entries.at(saved).content, c.content);
        } else {
            EXPECT_EQ(event.path, std::nullopt);
            EXPECT_FALSE(fs.entries.contains(saved)) << "a refused file was saved";
        }
    }
}

TEST(FinishedDownload, NothingIsSavedWhenStagingOrDownloadsFail) {
    struct Case {
        const char* what;
        // May be empty, as in the rows that need no change to the file system. Calling an empty
        // std::function throws, hence the check before the call.
        std::function<void(FakeFileOps&, const PendingDownload&)> setup;
        std::optional<std::filesystem::path> downloads;
        bool is_private;
        std::string_view reason;
        // After a failed save the staging file is kept so that the content is not lost, except for
        // a private download, which must leave nothing behind.
        bool staging_stays;
    };
    const Case cases[] = {
        {"the staging file is gone",
         [](FakeFileOps& fs, const PendingDownload& d) { fs.entries.erase(d.path); }, kDownloads,
         false, reasons::kUnreadable, false},
        {"no Downloads folder is known", {}, std::nullopt, false, reasons::kNotSaved, true},
        {"a file stands where Downloads should be",
         [](FakeFileOps& fs, const PendingDownload&) { fs.add_file(kDownloads, "x"); }, kDownloads,
         false, reasons::kNotSaved, true},
        {"the disk is full on another volume",
         [](FakeFileOps& fs, const PendingDownload&) {
             // EXDEV forces the move to copy the file, and only a copy needs space: "hello" has
             // five bytes and two fit, so the copy fails part of the way through.
             fs.rename_error = EXDEV;
             fs.space_left = 2;
         },
         kDownloads, false, reasons::kNotSaved, true},
        {"a private download leaves no staging file",
         {},
         std::nullopt,
         true,
         reasons::kNotSaved,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFileOps fs;
        const PendingDownload download = pending("a.txt", c.is_private);
        fs.add_file(download.path, "hello");
        if (c.setup) {
            // Runs after the staging file was added, because the first row takes that file away
            // again.
            c.setup(fs, download);
        }
        const DownloadEvent event = handle_finished_download(download, {fs, c.downloads, {}});
        EXPECT_EQ(event.phase, "error");
        EXPECT_EQ(event.reason, std::string(c.reason));
        EXPECT_EQ(event.path, std::nullopt);
        EXPECT_EQ(fs.entries.contains(download.path), c.staging_stays);
        // Downloads may hold other entries, but no complete copy under the wanted name. The
        // contains() test comes first so that at() is not reached for a missing path.
        EXPECT_FALSE(fs.entries.contains(kDownloads + "/a.txt") &&
                     fs.entries.at(kDownloads + "/a.txt").kind == FakeFileOps::Kind::file &&
                     fs.entries.at(kDownloads + "/a.txt").content == "hello");
        // Failed reads and copies have to close what they opened too.
        EXPECT_EQ(fs.open_handles(), 0);
    }
}

TEST(FinishedDownload, TheScanServiceDecidesAfterTheLocalChecks) {
    struct Case {
        const char* what;
        ScanVerdict verdict;
        std::string phase;
        std::optional<std::string> reason;
        std::optional<uint16_t> risk_score;
    };
    // An empty ScanVerdict counts as unavailable. Such a file is still saved, but as "unscanned"
    // with a reason, so that a service that gives no answer is not mistaken for a clean verdict. A
    // malicious verdict passes its label and score on to the event.
    const Case cases[] = {
        {"clean", {ScanVerdict::Kind::clean, "", 0}, "saved", std::nullopt, std::nullopt},
        {"malicious",
         {ScanVerdict::Kind::malicious, "Trojan.Test", 90},
         "blocked",
         "Trojan.Test",
         90},
        {"unavailable", {}, "unscanned", std::string(reasons::kScanUnavailable), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFileOps fs;
        const PendingDownload download = pending("a.txt");
        fs.add_file(download.path, "abc");
        // Stays empty unless the scan function is called, which tells a skipped scan from one that
        // was asked and ignored.
        std::optional<FileDigest> asked;
        const auto scan = [&](const FileDigest& digest) {
            asked = digest;
            return c.verdict;
        };
        const DownloadEvent event = handle_finished_download(download, {fs, kDownloads, scan});
        ASSERT_TRUE(asked);
        // The SHA-256 of "abc", the staged content, in lower-case hex. It shows that the digest is
        // taken over the file's bytes and not over its name or path.
        EXPECT_EQ(asked->sha256_hex,
                  "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        EXPECT_EQ(asked->size, 3u);
        EXPECT_EQ(event.phase, c.phase);
        EXPECT_EQ(event.reason, c.reason);
        EXPECT_EQ(event.risk_score, c.risk_score);
        EXPECT_FALSE(fs.entries.contains(download.path));
        // Only "blocked" keeps the file out of Downloads; the path in the event follows the same
        // rule.
        EXPECT_EQ(fs.entries.contains(kDownloads + "/a.txt"), c.phase != "blocked");
        EXPECT_EQ(event.path.has_value(), c.phase != "blocked");
    }
}

TEST(FinishedDownload, ProgramsAreRefusedBeforeTheServiceHearsOfThem) {
    FakeFileOps fs;
    const PendingDownload download = pending("tool");
    fs.add_file(download.path, "MZ");
    bool asked = false;
    // Answers "clean" on purpose: if the service were asked and its verdict used, the phase could
    // not be "blocked".
    const auto scan = [&](const FileDigest&) {
        asked = true;
        return ScanVerdict{ScanVerdict::Kind::clean, "", 0};
    };
    EXPECT_EQ(handle_finished_download(download, {fs, kDownloads, scan}).phase, "blocked");
    EXPECT_FALSE(asked);
}

TEST(FinishedDownload, PayloadKeepsTheMemberOrderAndLeavesOutWhatIsAbsent) {
    DownloadEvent event{"t1", "1-0-a.exe", "blocked", "a.exe", std::nullopt, "Windows", 95};
    // Compared as text, not as parsed JSON, because parsing could hide a changed member order. The
    // path is nullopt here and its key is missing altogether rather than null.
    EXPECT_EQ(to_json_text(download_payload(event)),
              R"({"tabId":"t1","id":"1-0-a.exe","phase":"blocked","filename":"a.exe",)"
              R"("reason":"Windows","riskScore":95})");
    // With path, reason and score all absent, the object ends after the file name.
    EXPECT_EQ(to_json_text(download_payload({"t1", "1-0", "started", "a", {}, {}, {}})),
              R"({"tabId":"t1","id":"1-0","phase":"started","filename":"a"})");
}

}  // namespace
}  // namespace vessaro::downloads
