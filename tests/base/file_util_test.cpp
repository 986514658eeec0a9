/*
 * Covers the file helpers that replace, append to and read files and create directories, with the
 * stress on permissions and symbolic links. replace_file writes the content to a temporary path
 * and renames it over the target, so a failure leaves the old target in place. append_file adds to
 * a file directly, and create_private_directories makes the missing levels of a path. Failures
 * come back as the system's error text. The fixture gives each test a fresh directory and a known
 * umask.
 */
#include "base/file_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "support/temp_dir.h"

namespace vessaro {
namespace {

namespace fs = std::filesystem;
using test::mode_of;
using test::write_plain;

class FileUtil : public ::testing::Test {
protected:
    // A fixed mask, so that the modes asked for are the modes seen.
    void SetUp() override {
        ASSERT_TRUE(m_temp) << m_temp.error();
        // The mask belongs to the whole process, so the old one is kept for TearDown to put back;
        // otherwise it would carry over into later tests. A mask of 022 lets both 0600 and 0644
        // through unchanged.
        m_saved_mask = ::umask(022);
    }
    void TearDown() override { ::umask(m_saved_mask); }
    mode_t m_saved_mask = 0;
    test::TempDir m_temp{"file-util"};
    std::filesystem::path m_dir = m_temp.path();
};

TEST_F(FileUtil, ReplaceWritesThroughTheTemporaryFileAndLeavesNoneBehind) {
    const auto target = m_dir / "value.json";
    const auto temp = m_dir / "value.json.tmp";
    ASSERT_TRUE(replace_file(target, temp, "first"));
    // The second write is empty and goes over existing content, so leftovers of the longer value
    // would show.
    ASSERT_TRUE(replace_file(target, temp, ""));
    EXPECT_EQ(read_file(target), "");
    EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST_F(FileUtil, ReplaceFailsWithTheSystemTextAndKeepsTheOldFile) {
    const auto target = m_dir / "value.json";
    ASSERT_TRUE(replace_file(target, m_dir / "t", "old"));
    // The temporary path lies in a directory that does not exist, so the write fails before the
    // target is touched.
    const auto result = replace_file(target, m_dir / "missing" / "t", "new");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "No such file or directory");
    EXPECT_EQ(read_file(target), "old");
}

TEST_F(FileUtil, AppendAddsToTheEndAndReadOfAMissingFileIsNothing) {
    const auto log = m_dir / "log";
    // A missing file gives no value, which differs from the empty string read from an empty file.
    EXPECT_FALSE(read_file(log).has_value());
    ASSERT_TRUE(append_file(log, "a\n"));
    ASSERT_TRUE(append_file(log, "b\n"));
    EXPECT_EQ(read_file(log), "a\nb\n");
}

// What may be found at the temporary file's name or at the target when a value is written, and
// what must come of it: the value lands in a real file rw-------, nothing is written through a
// link, and no temporary file stays.
TEST_F(FileUtil, ReplaceCreatesAPrivateFileAndNeverWritesThroughWhatWasPlanted) {
    // Each plant function sets up one starting state before the write. The victim stands for a
    // file outside the case directory that a followed link would overwrite.
    struct Case {
        const char* name;
        std::function<void(const fs::path& target, const fs::path& temp, const fs::path& victim)>
            plant;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&, const fs::path&, const fs::path&) {}},
        {"a temporary file left by a crash, readable by all",
         [](const fs::path&, const fs::path& temp, const fs::path&) {
             write_plain(temp, "half-writ");
             fs::permissions(temp, static_cast<fs::perms>(0644));
         }},
        {"an old target readable by all",
         [](const fs::path& target, const fs::path&, const fs::path&) {
             write_plain(target, "old");
             fs::permissions(target, static_cast<fs::perms>(0644));
         }},
        {"a link at the temporary name to another file",
         [](const fs::path&, const fs::path& temp, const fs::path& victim) {
             fs::create_symlink(victim, temp);
         }},
        {"a link at the temporary name to a file not yet there",
         [](const fs::path&, const fs::path& temp, const fs::path& victim) {
             // The link now dangles. Opening it for writing in the usual way would create the
             // victim, which the check after the write would notice.
             fs::remove(victim);
             fs::create_symlink(victim, temp);
         }},
        {"a link at the target to another file",
         [](const fs::path& target, const fs::path&, const fs::path& victim) {
             fs::create_symlink(victim, target);
         }},
    };
    for (const Case& c : cases) {
        const fs::path dir = m_dir / "case";
        // Starts each row without the files and links of the row before. Links are removed
        // themselves, not what they point to, and the victim lies outside this directory.
        fs::remove_all(dir);
        fs::create_directory(dir);
        const fs::path target = dir / "value.json";
        const fs::path temp = dir / "value.json.tmp";
        const fs::path victim = m_dir / "victim";
        // Written anew for each row, since one of them removes it.
        write_plain(victim, "secret");
        c.plant(target, temp, victim);

        const Result<void> written = replace_file(target, temp, "new");
        ASSERT_TRUE(written) << c.name << ": " << written.error();
        // symlink_status looks at the entry itself. A plain status would follow a link at the
        // target and report the regular file behind it.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << c.name;
        EXPECT_EQ(read_file(target), "new") << c.name;
        EXPECT_EQ(mode_of(target), 0600u) << c.name;
        // Also asked without following links, because a dangling link left at the temporary name
        // would otherwise count as not existing.
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp))) << c.name;
        if (fs::exists(victim)) {
            EXPECT_EQ(read_file(victim), "secret") << c.name;
        } else {
            // Only the row that removed the victim may end without one. In any other row its
            // absence means the write destroyed it.
            EXPECT_STREQ(c.name, "a link at the temporary name to a file not yet there");
        }
    }
}

TEST_F(FileUtil, AFailedReplaceRemovesItsTemporaryFileAndKeepsTheTarget) {
    // The rename cannot put a file over a directory: the content was written, the last step
    // fails.
    const fs::path target = m_dir / "value.json";
    fs::create_directory(target);
    // Gives the directory content, so the test can also tell that nothing inside it was lost.
    write_plain(target / "inside", "kept");
    const Result<void> result = replace_file(target, m_dir / "value.json.tmp", "new");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Is a directory");
    // The listing holds the target alone, so the temporary file was removed after the failed
    // rename.
    EXPECT_EQ(m_temp.entries(), std::vector<std::string>{"value.json"});
    EXPECT_EQ(read_file(target / "inside"), "kept");
}

TEST_F(FileUtil, ReplaceKeepsTheModeItIsGivenForFilesOthersShouldRead) {
    const fs::path target = m_dir / "typings.ts";
    // The last argument overrides the private default. With the fixture's mask, 0644 stays 0644.
    ASSERT_TRUE(replace_file(target, m_dir / "typings.ts.tmp", "export {};", 0644));
    EXPECT_EQ(mode_of(target), 0644u);
}

TEST_F(FileUtil, AppendCreatesAPrivateFileAndRefusesALinkInItsPlace) {
    const fs::path log = m_dir / "log";
    ASSERT_TRUE(append_file(log, "a\n"));
    EXPECT_EQ(mode_of(log), 0600u);

    const fs::path victim = m_dir / "victim";
    write_plain(victim, "secret");
    const fs::path linked = m_dir / "linked-log";
    fs::create_symlink(victim, linked);
    // Opening for append would normally follow the link and add to the victim. The error text
    // below is the one for ELOOP, which an open that refuses links reports.
    const Result<void> result = append_file(linked, "b\n");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Too many levels of symbolic links");
    EXPECT_EQ(read_file(victim), "secret");
}

TEST_F(FileUtil, CreatedDirectoriesArePrivateAndExistingOnesKeepTheirMode) {
    const fs::path shared = m_dir / "shared";
    fs::create_directory(shared);
    // Set explicitly to a mode other than 0700, so that a change to the existing directory would
    // be seen.
    fs::permissions(shared, static_cast<fs::perms>(0755));
    const fs::path nested = shared / "a" / "b";
    ASSERT_TRUE(create_private_directories(nested));
    EXPECT_EQ(mode_of(shared), 0755u);
    // The level in between is checked as well, since both a and b were created by the call and
    // both must be private.
    EXPECT_EQ(mode_of(shared / "a"), 0700u);
    EXPECT_EQ(mode_of(nested), 0700u);
    // Again: nothing to do, and no error.
    ASSERT_TRUE(create_private_directories(nested));

    write_plain(m_dir / "file", "x");
    const Result<void> under_a_file = create_private_directories(m_dir / "file" / "data");
    ASSERT_FALSE(under_a_file);
    EXPECT_EQ(under_a_file.error(), "Not a directory");
    // A regular file at the path itself is an error too; only an existing directory counts as
    // already done.
    const Result<void> a_file = create_private_directories(m_dir / "file");
    ASSERT_FALSE(a_file);
    EXPECT_EQ(a_file.error(), "Not a directory");
}

}  // namespace
}  // namespace vessaro
