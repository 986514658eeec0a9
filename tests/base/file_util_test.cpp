#include "base/file_util.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vessaro {
namespace {

class FileUtil : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_temp) << m_temp.error(); }
    test::TempDir m_temp{"file-util"};
    std::filesystem::path m_dir = m_temp.path();
};

TEST_F(FileUtil, ReplaceWritesThroughTheTemporaryFileAndLeavesNoneBehind) {
    const auto target = m_dir / "value.json";
    const auto temp = m_dir / "value.json.tmp";
    ASSERT_TRUE(replace_file(target, temp, "first"));
    ASSERT_TRUE(replace_file(target, temp, ""));
    EXPECT_EQ(read_file(target), "");
    EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST_F(FileUtil, ReplaceFailsWithTheSystemTextAndKeepsTheOldFile) {
    const auto target = m_dir / "value.json";
    ASSERT_TRUE(replace_file(target, m_dir / "t", "old"));
    const auto result = replace_file(target, m_dir / "missing" / "t", "new");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "No such file or directory");
    EXPECT_EQ(read_file(target), "old");
}

TEST_F(FileUtil, AppendAddsToTheEndAndReadOfAMissingFileIsNothing) {
    const auto log = m_dir / "log";
    EXPECT_FALSE(read_file(log).has_value());
    ASSERT_TRUE(append_file(log, "a\n"));
    ASSERT_TRUE(append_file(log, "b\n"));
    EXPECT_EQ(read_file(log), "a\nb\n");
}

}  // namespace
}  // namespace vessaro
