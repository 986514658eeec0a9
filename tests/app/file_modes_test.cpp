// The files the browser keeps for the user, seen as another local user or a planted link would
// see them: private modes, and no write through a symbolic link.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/crash_recorder.h"
#include "app/journal.h"
#include "app/store.h"
#include "base/file_util.h"
#include "support/temp_dir.h"

namespace vessaro::app {
namespace {

namespace fs = std::filesystem;
using test::mode_of;
using test::write_plain;

void append_line(const fs::path& log, std::string_view line) {
    std::string buffer = " " + std::string(line) + "\n";
    append_journal_line(log.c_str(), buffer.data(), buffer.size());
}

class FileModes : public ::testing::Test {
protected:
    // The usual desktop mask, under which files were readable by every local user before.
    void SetUp() override {
        ASSERT_TRUE(m_temp) << m_temp.error();
        m_saved_mask = ::umask(022);
    }
    void TearDown() override { ::umask(m_saved_mask); }

    test::TempDir m_temp{"file-modes"};
    fs::path m_profile = m_temp / "home" / "data";
    mode_t m_saved_mask = 0;
};

TEST_F(FileModes, EveryFileIsPrivateAndSoAreTheDirectoriesMadeForThem) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& data_dir)> write;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"store value",
         [](const fs::path& d) { ASSERT_TRUE(store_set(d, "recents", "[]")); },
         {"vessaro-recents.json"}},
        {"journal record",
         [](const fs::path& d) { Journal(d).append_event("probe", nullptr); },
         {std::string(kJournalFileName)}},
        {"launch: sentinel and journal",
         [](const fs::path& d) { Journal(d).on_launch(); },
         {std::string(kJournalFileName), std::string(kSentinelFileName)}},
        {"acknowledgement: next-id mark",
         [](const fs::path& d) {
             Journal journal(d);
             journal.append_event("probe", nullptr);
             const uint64_t id = 1;
             journal.telemetry_ack(std::span(&id, 1));
         },
         {std::string(kJournalFileName), std::string(kNextIdFileName)}},
        {"crash record into an existing directory",
         [](const fs::path& d) {
             ASSERT_TRUE(create_private_directories(d));
             append_line(d / kJournalFileName, R"({"id":1})");
         },
         {std::string(kJournalFileName)}},
    };
    for (const Case& c : cases) {
        fs::remove_all(m_temp / "home");
        c.write(m_profile);
        EXPECT_EQ(mode_of(m_temp / "home"), 0700u) << c.name;
        EXPECT_EQ(mode_of(m_profile), 0700u) << c.name;
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_profile)) {
            found.push_back(entry.path().filename().string());
            EXPECT_EQ(mode_of(entry.path()), 0600u) << c.name << ": " << found.back();
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.files) << c.name;
    }
}

TEST_F(FileModes, AJournalFromBeforeBecomesPrivateAtTheNextRecord) {
    ASSERT_TRUE(create_private_directories(m_profile));
    const fs::path log = m_profile / kJournalFileName;
    write_plain(log, "{\"id\":1}\n");
    fs::permissions(log, static_cast<fs::perms>(0644));
    Journal(m_profile).append_event("probe", nullptr);
    EXPECT_EQ(mode_of(log), 0600u);
}

// A link planted at one of the journal's or the store's names (by another program of the
// user's, or left from a restored backup) never gets the journal's text written into the file
// it points to, and never gets that file's text read into the journal.
TEST_F(FileModes, LinksPlantedAtTheNamesAreReplacedNotFollowed) {
    struct Case {
        const char* name;
        std::string planted_at;
        std::function<void(const fs::path& data_dir)> write;
        // The file that must now be a real file holding what was written.
        std::string written;
        std::string expected_start;
    };
    const Case cases[] = {
        {"journal, appended to by a record", std::string(kJournalFileName),
         [](const fs::path& d) { Journal(d).append_event("probe", nullptr); },
         std::string(kJournalFileName), "{\"data\":null,\"id\":1,\"kind\":\"probe\""},
        {"journal, appended to by a crash record", std::string(kJournalFileName),
         [](const fs::path& d) { append_line(d / kJournalFileName, R"({"id":7})"); },
         std::string(kJournalFileName), "{\"id\":7}\n"},
        {"journal's temporary file, at the cut", std::string(kJournalTempFileName),
         [](const fs::path& d) {
             Journal journal(d);
             for (size_t i = 0; i <= kJournalMaxLines; ++i) {
                 journal.append_event("probe", nullptr);
             }
         },
         std::string(kJournalFileName), "{\"data\":null,\"id\":2,"},
        {"sentinel, read and rewritten at launch", std::string(kSentinelFileName),
         [](const fs::path& d) { Journal(d).on_launch(); }, std::string(kJournalFileName),
         "{\"data\":{\"prevSession\":\"\","},
        {"sentinel's temporary file", std::string(kSentinelTempFileName),
         [](const fs::path& d) { Journal(d).on_launch(); }, std::string(kSentinelFileName), ""},
        {"store value", "vessaro-recents.json",
         [](const fs::path& d) { ASSERT_TRUE(store_set(d, "recents", "[1]")); },
         "vessaro-recents.json", "[1]"},
        {"store value's temporary file", "vessaro-recents.json.tmp",
         [](const fs::path& d) { ASSERT_TRUE(store_set(d, "recents", "[1]")); },
         "vessaro-recents.json", "[1]"},
    };
    const fs::path victim = m_temp / "victim";
    for (const Case& c : cases) {
        fs::remove_all(m_temp / "home");
        ASSERT_TRUE(create_private_directories(m_profile));
        write_plain(victim, "secret");
        fs::create_symlink(victim, m_profile / c.planted_at);

        c.write(m_profile);
        EXPECT_EQ(read_file(victim), "secret") << c.name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(m_profile / c.written))) << c.name;
        const std::string text = read_file(m_profile / c.written).value_or("<missing>");
        EXPECT_TRUE(text.starts_with(c.expected_start)) << c.name << ": " << text;
        EXPECT_EQ(text.find("secret"), std::string::npos) << c.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(m_profile / kJournalTempFileName))) << c.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(m_profile / kSentinelTempFileName))) << c.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(m_profile / "vessaro-recents.json.tmp")))
            << c.name;
    }
}

}  // namespace
}  // namespace vessaro::app
