/*
 * Covers a key-value store that keeps each value in its own file, named vessaro- plus the key plus
 * .json, in a data directory. store_set creates the directory when needed, writes through a
 * .json.tmp file beside the target, and first moves a file that cannot be read as a value aside
 * under the suffix .unreadable. store_get returns nullopt for an absent file, a damaged one and an
 * invalid key alike, so callers cannot tell these apart. Writes do report failure, as an error
 * text.
 */
#include "app/store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/file_util.h"
#include "support/temp_dir.h"

namespace vessaro::app {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_temp) << m_temp.error(); }

    void write(const fs::path& path, std::string_view content) const {
        // The unnamed stream is closed at the end of this statement, so the content is in the file
        // before the test goes on to read it.
        std::ofstream(path, std::ios::binary) << content;
    }
    bool dir_is_empty() const { return fs::is_empty(m_dir); }

    test::TempDir m_temp{"store"};
    fs::path m_dir = m_temp.path();
};

TEST_F(StoreTest, AValueComesBackByteForByte) {
    struct Case {
        const char* key;
        std::string value;
    };
    // The s suffix on the session_2 value makes a std::string with its full length. As a plain
    // literal it would end at the embedded NUL, and the bytes after it would go untested.
    const Case cases[] = {
        {"recents", "[]"},
        {"saved", ""},
        {"blocking-off", "[\"https://example.com\"]\n"},
        {"session_2", "  spaces, tabs\t, \"quotes\", 日本語, \0 a NUL  "s},
        {"Z9", std::string(100'000, 'v')},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(store_set(m_dir, c.key, c.value)) << c.key;
        const std::optional<std::string> stored = store_get(m_dir, c.key);
        ASSERT_TRUE(stored.has_value()) << c.key;
        EXPECT_EQ(*stored, c.value) << c.key;
        EXPECT_EQ(read_file(m_dir / ("vessaro-" + std::string(c.key) + ".json")), c.value) << c.key;
        EXPECT_FALSE(fs::exists(m_dir / ("vessaro-" + std::string(c.key) + ".json.tmp"))) << c.key;
    }
}

TEST_F(StoreTest, TheLastWriteWinsAndAnEmptyValueIsNotNull) {
    ASSERT_TRUE(store_set(m_dir, "session", "{\"tabs\":[1,2,3]}"));
    ASSERT_TRUE(store_set(m_dir, "session", ""));
    // The explicit optional holds an empty string, which is different from nullopt: a key set to
    // nothing still counts as set.
    EXPECT_EQ(store_get(m_dir, "session"), std::optional<std::string>(""));
}

TEST_F(StoreTest, AKeyNeverSetReadsAsNullAndTheDirectoryIsCreatedOnFirstWrite) {
    // Neither a nor b exists yet, so the first write has to create two levels.
    const fs::path data = m_dir / "a" / "b";
    EXPECT_EQ(store_get(data, "recents"), std::nullopt);
    ASSERT_TRUE(store_set(data, "recents", "[]"));
    EXPECT_EQ(store_get(data, "recents"), "[]");
}

TEST_F(StoreTest, InvalidKeysReadAsNullFailToWriteAndCreateNothing) {
    // Among these are path separators, dots and characters outside ASCII. A key becomes part of a
    // file name, so one like ../x must not reach the file system.
    const char* const keys[] = {"", "../x", "a/b", ".", "..", "é", "a.b", "a b", "a\\b", "k\n"};
    for (const char* key : keys) {
        EXPECT_EQ(store_path(m_dir, key), std::nullopt) << key;
        EXPECT_EQ(store_get(m_dir, key), std::nullopt) << key;
        const Result<void> result = store_set(m_dir, key, "value");
        ASSERT_FALSE(result) << key;
        EXPECT_EQ(result.error(), "invalid store key") << key;
    }
    // The length is given because a view built from the literal alone would stop at the NUL and
    // hold the valid key a.
    const std::string_view with_nul("a\0b", 3);
    EXPECT_EQ(store_path(m_dir, with_nul), std::nullopt);
    // Checked after all the refused writes, so that even a stray temporary file or subdirectory
    // would show.
    EXPECT_TRUE(dir_is_empty());
}

TEST_F(StoreTest, AnUnknownDataDirectoryReadsAsNullAndRefusesWrites) {
    // Without a directory even a valid key has no path, and the write reports the same text as for
    // an invalid key.
    EXPECT_EQ(store_path(std::nullopt, "recents"), std::nullopt);
    EXPECT_EQ(store_get(std::nullopt, "recents"), std::nullopt);
    const Result<void> result = store_set(std::nullopt, "recents", "[]");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "invalid store key");
}

TEST_F(StoreTest, AFileThatIsNotValidUtf8OrNotReadableReadsAsNull) {
    struct Case {
        const char* name;
        std::string content;
        std::optional<std::string> value;
    };
    // Each damaged row breaks a different rule of UTF-8, so a decoder that checks only lead and
    // continuation bytes would pass some of them. For example, the surrogate row is well formed as
    // a three-byte sequence but would decode to U+D800, which UTF-8 forbids.
    const Case cases[] = {
        {"valid multi-byte text", "ä€😀", "ä€😀"},
        {"stray continuation byte", "a\x80", std::nullopt},
        {"invalid byte", "\xff", std::nullopt},
        {"overlong form", "\xc0\xaf", std::nullopt},
        {"surrogate", "\xed\xa0\x80", std::nullopt},
        {"past U+10FFFF", "\xf4\x90\x80\x80", std::nullopt},
        {"cut-off sequence", "ok\xe2\x82", std::nullopt},
    };
    const fs::path file = m_dir / "vessaro-saved.json";
    for (const Case& c : cases) {
        write(file, c.content);
        EXPECT_EQ(store_get(m_dir, "saved"), c.value) << c.name;
    }
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(store_get(m_dir, "saved"), std::nullopt) << "a directory in the file's place";
}

TEST_F(StoreTest, AWriteMovesADamagedFileAsideAndKeepsAGoodOneOut) {
    struct Case {
        const char* name;
        std::string content;
        bool moved_aside;
    };
    // The oversized row is one byte past the limit and made of spaces, which are valid UTF-8, so
    // its size alone causes the move. Text that is valid but broken as JSON is not moved, since
    // the store does not judge what a value means.
    const Case cases[] = {
        {"not valid UTF-8", "[\"a\x80\"]", true},
        {"larger than the limit", std::string(kStoreValueLimit + 1, ' '), true},
        {"valid but unparsable text", "{\"tabs\": [", false},
        {"empty", "", false},
    };
    const fs::path file = m_dir / "vessaro-session.json";
    const fs::path aside = m_dir / "vessaro-session.json.unreadable";
    for (const Case& c : cases) {
        // Clears what the previous row moved aside, or the existence check below would see the old
        // file. Removing a file that is not there is no error.
        fs::remove(aside);
        write(file, c.content);
        if (c.moved_aside) {
            EXPECT_EQ(store_get(m_dir, "session"), std::nullopt) << c.name;
        }
        ASSERT_TRUE(store_set(m_dir, "session", "[]")) << c.name;
        EXPECT_EQ(store_get(m_dir, "session"), std::optional<std::string>("[]")) << c.name;
        EXPECT_EQ(fs::exists(aside), c.moved_aside) << c.name;
        if (c.moved_aside) {
            // The size must match, so the damaged content is kept whole and not cut to the limit.
            EXPECT_EQ(fs::file_size(aside), c.content.size()) << c.name;
        }
    }
}

TEST_F(StoreTest, ALeftoverTemporaryFileIsIgnoredByReadsAndOverwrittenByTheNextWrite) {
    ASSERT_TRUE(store_set(m_dir, "recents", "[\"old\"]"));
    // Looks like a write that was interrupted before its rename: the real file still holds the old
    // value.
    write(m_dir / "vessaro-recents.json.tmp", "[\"half-writ");
    EXPECT_EQ(store_get(m_dir, "recents"), "[\"old\"]");

    ASSERT_TRUE(store_set(m_dir, "recents", "[\"new\"]"));
    EXPECT_EQ(store_get(m_dir, "recents"), "[\"new\"]");
    EXPECT_FALSE(fs::exists(m_dir / "vessaro-recents.json.tmp"));
}

// Tests run as root, where permissions do not stop writes, so the failures come from paths
// that cannot work for anyone.
TEST_F(StoreTest, AFailedWriteReportsTheSystemsTextAndKeepsTheOldValue) {
    {
        // The data directory's parent is a regular file.
        write(m_dir / "file", "x");
        const Result<void> result = store_set(m_dir / "file" / "data", "recents", "[]");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "Not a directory");
        EXPECT_EQ(store_get(m_dir / "file" / "data", "recents"), std::nullopt);
    }
    {
        // The temporary file's name is taken by a directory.
        ASSERT_TRUE(store_set(m_dir, "saved", "[\"kept\"]"));
        // The write fails before the target is replaced, so the old value must still be readable.
        fs::create_directory(m_dir / "vessaro-saved.json.tmp");
        const Result<void> result = store_set(m_dir, "saved", "[\"lost\"]");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "Is a directory");
        EXPECT_EQ(store_get(m_dir, "saved"), "[\"kept\"]");
    }
}

}  // namespace
}  // namespace vessaro::app
