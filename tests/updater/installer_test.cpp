// Installation: the new executable replaces the target in one step with mode 0755, a program
// still running from the old file keeps it, and a target that cannot be written leaves nothing
// behind and says why.

#include "updater/installer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_util.h"
#include "support/temp_dir.h"

namespace vessaro::updater {
namespace {

using vessaro::test::TempDir;

TEST(InstallExecutable, ReplacesTheTargetWithAnExecutableForEveryone) {
    TempDir dir;
    const auto target = dir.path() / "vessaro";
    ASSERT_TRUE(replace_file(target, dir.path() / "seed", "old program"));
    // The old file gets a mode other than the expected one, so the 0755 below cannot have been
    // carried over from it.
    ASSERT_EQ(::chmod(target.c_str(), 0700), 0);

    auto installed = install_executable(target, "new program");
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(read_file(target), "new program");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask 07777 also covers the set-user-id, set-group-id and sticky bits, so one of them set
    // by mistake fails the comparison.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    // A single name means that neither the seed nor anything install_executable wrote beside the
    // target is left.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"vessaro"});
}

TEST(InstallExecutable, CreatesTheTargetWhenItDoesNotExistYet) {
    TempDir dir;
    ASSERT_TRUE(install_executable(dir.path() / "vessaro", "new program"));
    EXPECT_EQ(read_file(dir.path() / "vessaro"), "new program");
}

TEST(InstallExecutable, LeavesTheOldFileToAProgramThatHasItOpen) {
    TempDir dir;
    const auto target = dir.path() / "vessaro";
    ASSERT_TRUE(replace_file(target, dir.path() / "seed", "old program"));
    // The descriptor plays the part of a running program: it refers to the old inode, which
    // outlives its name. Had the installer written into the file in place, pread would see the new
    // content.
    const int running = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);

    ASSERT_TRUE(install_executable(target, "new program"));
    char buffer[32] = {};
    const ssize_t got = ::pread(running, buffer, sizeof buffer, 0);
    ::close(running);
    // pread gives -1 on failure, which becomes length 0 here and not a huge size_t.
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0), "old program");
    EXPECT_EQ(read_file(target), "new program");
}

TEST(InstallExecutable, ExplainsATargetThatCannotBeWrittenAndLeavesNothingBehind) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "occupied");
    // The targets fail for different reasons: a parent directory that does not exist, an existing
    // directory that a file cannot replace, and a path ending in a slash, whose filename() is
    // empty.
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {dir.path() / "missing" / "vessaro", "No such file or directory"},
        {dir.path() / "occupied", "Is a directory"},
        {dir.path() / "", "is not a file name"},
    };
    for (const auto& [target, reason] : cases) {
        auto installed = install_executable(target, "new program");
        ASSERT_FALSE(installed) << target;
        // rfind from position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(installed.error().rfind("cannot install the update: ", 0), 0u)
            << installed.error();
        EXPECT_NE(installed.error().find(reason), std::string::npos) << installed.error();
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"occupied"});
}

TEST(RunningExecutable, NamesTheFileThisProcessRuns) {
    auto path = running_executable();
    ASSERT_TRUE(path) << path.error();
    EXPECT_TRUE(path->is_absolute());
    EXPECT_EQ(*path, std::filesystem::canonical("/proc/self/exe"));
}

}  // namespace
}  // namespace vessaro::updater
