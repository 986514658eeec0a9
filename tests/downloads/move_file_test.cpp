// Moving a checked download into the Downloads folder without replacing anything.

#include "downloads/move_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "downloads/fake_file_ops.h"
#include "downloads/file_ops.h"
#include "support/temp_dir.h"

namespace vessaro::downloads {
namespace {

using test::FakeFileOps;

// The file name here is the download id, a dash and the name, the same id that is passed
// separately as kId.
constexpr const char* kStaging = "/cache/downloads-quarantine/1700000000000-7-a.txt";
constexpr const char* kId = "1700000000000-7";
const std::string kDownloads = "/home/u/Downloads";

// Gives the full path because the fake file system keys its entries by whole path strings.
std::string in_downloads(const std::string& name) {
    return kDownloads + "/" + name;
}

// Rows that end in a save leave `error` at 0, and the test reads it only for the error outcome.
struct MoveCase {
    const char* what;
    std::function<void(FakeFileOps&)> setup;
    MoveOutcome outcome;
    // The name saved under; on error, the errno expected.
    std::string saved_as;
    int error = 0;
};

TEST(DownloadMove, FakeFileSystemCases) {
    const std::string body = "hello, world";
    // Three full chunks and 17 bytes more, so a copy has to loop and then handle a short last
    // read. The 12-byte body covers the copy that is done after one chunk.
    const std::string big(3 * kCopyChunkBytes + 17, 'x');
    // The rows walk through the ways to move a file. A rename that refuses to replace comes first;
    // EINVAL or ENOSYS from it leads to a hard link, EXDEV leads to a copy, and a link refused
    // with EPERM leads to a copy too. In each way a taken name moves on to the next candidate,
    // while errors such as EACCES or ENOTDIR end the move.
    const MoveCase cases[] = {
        {"free name, same volume", [](FakeFileOps&) {}, MoveOutcome::saved, "a.txt"},
        {"taken names are skipped",
         [](FakeFileOps& fs) {
             fs.add_file(in_downloads("a.txt"), "old");
             fs.add_file(in_downloads("a (1).txt"), "old");
         },
         MoveOutcome::saved, "a (2).txt"},
        {"a folder and a dangling link count as taken",
         [](FakeFileOps& fs) {
             fs.entries[in_downloads("a.txt")].kind = FakeFileOps::Kind::folder;
             // Nothing can be opened through a dangling link, but the name is in use all the same,
             // and a check that follows links would miss it.
             fs.entries[in_downloads("a (1).txt")].kind = FakeFileOps::Kind::dangling_link;
         },
         MoveOutcome::saved, "a (2).txt"},
        {"a name taken just before the rename",
         [](FakeFileOps& fs) {
             // Creates the file after any earlier look at the folder could have seen it, so only a
             // claim that itself fails on an existing name can notice. The hook outlives this
             // setup call; capturing `fs` is fine because the hook is stored in that same object.
             fs.before_claim = [&fs](const std::string& target) {
                 if (target == in_downloads("a.txt")) {
                     fs.add_file(target, "other tab");
                 }
             };
         },
         MoveOutcome::saved, "a (1).txt"},
        {"after (999) the download id, once",
         [](FakeFileOps& fs) {
             // "a.txt" and the 999 numbered names are 1000 taken names, so the next candidate is
             // the one with the id.
             fs.add_file(in_downloads("a.txt"), "");
             for (int i = 1; i <= 999; ++i) {
                 fs.add_file(in_downloads("a (" + std::to_string(i) + ").txt"), "");
             }
         },
         MoveOutcome::saved, "a (1700000000000-7).txt"},
        {"every name taken is an error",
         [](FakeFileOps& fs) {
             fs.add_file(in_downloads("a.txt"), "");
             for (int i = 1; i <= 999; ++i) {
                 fs.add_file(in_downloads("a (" + std::to_string(i) + ").txt"), "");
             }
             // Takes the last candidate as well. The search then ends with EEXIST instead of going
             // on without limit or replacing a file.
             fs.add_file(in_downloads("a (1700000000000-7).txt"), "");
         },
         MoveOutcome::error, "", EEXIST},
        {"rename without no-replace support falls back to a link",
         [](FakeFileOps& fs) { fs.rename_error = EINVAL; }, MoveOutcome::saved, "a.txt"},
        {"link fallback skips taken names",
         [](FakeFileOps& fs) {
             // ENOSYS is treated like EINVAL. The link must refuse a taken name as the rename
             // does, or "old" would be lost.
             fs.rename_error = ENOSYS;
             fs.add_file(in_downloads("a.txt"), "old");
         },
         MoveOutcome::saved, "a (1).txt"},
        {"across volumes the file is copied", [](FakeFileOps& fs) { fs.rename_error = EXDEV; },
         MoveOutcome::saved, "a.txt"},
        {"no hard links: copied",
         [](FakeFileOps& fs) {
             fs.rename_error = EINVAL;
             // Both cheap ways are closed here: the rename cannot promise not to replace, and the
             // volume has no hard links.
             fs.link_error = EPERM;
         },
         MoveOutcome::saved, "a.txt"},
        {"copy claims the next free name, even one taken in a race",
         [](FakeFileOps& fs) {
             fs.rename_error = EXDEV;
             fs.add_file(in_downloads("a.txt"), "old");
             // The copy must create its target exclusively. "a.txt" is taken from the start and "a
             // (1).txt" at the last moment, so the bytes go to "a (2).txt".
             fs.before_claim = [&fs](const std::string& target) {
                 if (target == in_downloads("a (1).txt")) {
                     fs.add_file(target, "other tab");
                 }
             };
         },
         MoveOutcome::saved, "a (2).txt"},
        {"a full disk leaves no partial copy",
         [](FakeFileOps& fs) {
             fs.rename_error = EXDEV;
             // Both contents are longer than five bytes, so the target exists and is partly
             // written when the space runs out. It has to be removed again, which the count of
             // entries below checks.
             fs.space_left = 5;
         },
         MoveOutcome::error, "", ENOSPC},
        {"no permission in Downloads",
         [](FakeFileOps& fs) {
             fs.rename_error = EXDEV;
             // Another name would not help against a missing permission, so the error is returned
             // and no further candidate counts.
             fs.create_error = EACCES;
         },
         MoveOutcome::error, "", EACCES},
        {"Downloads is a file",
         [](FakeFileOps& fs) {
             fs.rename_error = ENOTDIR;
             // Set for the link as well, so the expected error is the same whether or not a link
             // is tried after the rename.
             fs.link_error = ENOTDIR;
         },
         MoveOutcome::error, "", ENOTDIR},
        {"staging file left after a good copy",
         [](FakeFileOps& fs) {
             fs.rename_error = EXDEV;
             // The copy is complete at this point, so the download counts as saved. The separate
             // outcome tells the caller that the staging file still has to be dealt with.
             fs.unlink_fails_for = kStaging;
         },
         MoveOutcome::saved_staging_left, "a.txt"},
        {"staging name left after a good link",
         [](FakeFileOps& fs) {
             fs.rename_error = EINVAL;
             fs.unlink_fails_for = kStaging;
         },
         MoveOutcome::saved_staging_left, "a.txt"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string* content : {&body, &big}) {
            // A new file system for each content, since the setup and the move both change it.
            FakeFileOps fs;
            // The file starts out executable so that the check of the saved mode has bits to find
            // cleared.
            fs.add_file(kStaging, *content, 0755);
            c.setup(fs);
            // Taken after the setup, so it holds the staging file and whatever the row put into
            // Downloads, but not what a hook adds during the move.
            const auto before = fs.entries;
            const MoveResult result = move_into_folder(fs, kStaging, kDownloads, "a.txt", kId);
            EXPECT_EQ(result.outcome, c.outcome);
            EXPECT_EQ(fs.open_handles(), 0);
            if (c.outcome == MoveOutcome::error) {
                EXPECT_EQ(result.error, c.error);
                // An error must not leave a path that a caller could take for a saved file.
                EXPECT_TRUE(result.path.empty());
                // Nothing new in Downloads, nothing replaced, the staging file kept.
                ASSERT_TRUE(fs.entries.contains(kStaging));
                EXPECT_EQ(fs.entries.at(kStaging).content, *content);
                for (const auto& [path, entry] : before) {
                    if (path != kStaging) {
                        ASSERT_TRUE(fs.entries.contains(path)) << path;
                        EXPECT_EQ(fs.entries.at(path).content, entry.content) << path;
                    }
                }
                // Catches partial copies and other leftovers that a look at the known paths would
                // miss. A hook adds one file of its own during the move, hence the one entry
                // allowed for it.
                EXPECT_EQ(fs.entries.size(), before.size() + (fs.before_claim ? 1 : 0));
                continue;
            }
            EXPECT_EQ(result.filename, c.saved_as);
            EXPECT_EQ(result.path, in_downloads(c.saved_as));
            ASSERT_TRUE(fs.entries.contains(result.path));
            EXPECT_EQ(fs.entries.at(result.path).content, *content);
            // 0111 covers the execute bits of owner, group and others, all of which are set in the
            // 0755 given to the staging file. The bits must be gone whichever way the file was
            // moved.
            EXPECT_EQ(fs.entries.at(result.path).mode & 0111, 0u);
            EXPECT_EQ(fs.entries.contains(kStaging), c.outcome == MoveOutcome::saved_staging_left);
            for (const auto& [path, entry] : before) {
                if (path != kStaging && fs.entries.contains(path)) {
                    EXPECT_EQ(fs.entries.at(path).content, entry.content) << path;
                }
            }
        }
    }
}

TEST(DownloadMove, NamesThatLeaveTheFolderAreRefused) {
    // An empty name and "." would mean the folder itself, ".." and a slash lead out of it or below
    // it. A NUL would end the path early in a system call, so "a\0b" would become "a".
    const std::string names[] = {"", ".", "..", "../a.txt", "a/b", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        FakeFileOps fs;
        fs.add_file(kStaging, "x");
        const MoveResult result = move_into_folder(fs, kStaging, kDownloads, name, kId);
        EXPECT_EQ(result.outcome, MoveOutcome::error) << name;
        EXPECT_EQ(result.error, EINVAL) << name;
        // The staging file is the one entry left, so the name was refused before anything was
        // created.
        EXPECT_EQ(fs.entries.size(), 1u) << name;
    }
}

TEST(DownloadMove, RealFolderSkipsFilesFoldersAndDanglingLinks) {
    vessaro::test::TempDir dir("downloads");
    ASSERT_TRUE(dir) << dir.error();
    std::filesystem::create_directories(dir / "staging");
    // Makes a folder that bears the name of the second candidate, and its parent Downloads on the
    // way.
    std::filesystem::create_directories(dir / "Downloads" / "a (1).txt");
    vessaro::test::write_plain(dir / "Downloads" / "a.txt", "old");
    // The target is never created, so the link dangles. With the file and the folder this takes
    // "a.txt", "a (1).txt" and "a (2).txt", which leaves "a (3).txt".
    std::filesystem::create_symlink(dir / "nowhere", dir / "Downloads" / "a (2).txt");
    const auto staging = dir / "staging" / "1-0-a.txt";
    vessaro::test::write_plain(staging, "new");
    ASSERT_EQ(::chmod(staging.c_str(), 0755), 0);

    const auto ops = make_posix_file_ops();
    const MoveResult result =
        move_into_folder(*ops, staging, (dir / "Downloads").string(), "a.txt", "1-0");
    EXPECT_EQ(result.outcome, MoveOutcome::saved);
    EXPECT_EQ(result.filename, "a (3).txt");
    EXPECT_FALSE(std::filesystem::exists(staging));
    EXPECT_EQ(vessaro::test::mode_of(result.path) & 0111, 0u);
    std::ifstream saved(result.path);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_EQ(text.str(), "new");
    std::ifstream old(dir / "Downloads" / "a.txt");
    std::stringstream old_text;
    old_text << old.rdbuf();
    EXPECT_EQ(old_text.str(), "old");
    // is_symlink looks at the link itself; exists() would follow it and report false even though
    // the link is still there.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Downloads" / "a (2).txt"));
}

// The real file operations, except that renaming and linking fail as across two volumes.
class OtherVolume final : public FileOps {
public:
    OtherVolume() : m_real(make_posix_file_ops()) {}
    // Errors are returned as negative errno values, the convention of this interface, so the sign
    // matters to the caller.
    int rename_noreplace(const std::string&, const std::string&) override { return -EXDEV; }
    // Fails as well, which leaves copying as the only way to move the file.
    int link(const std::string&, const std::string&) override { return -EXDEV; }
    int unlink(const std::string& path) override { return m_real->unlink(path); }
    int clear_exec_bits(const std::string& path) override { return m_real->clear_exec_bits(path); }
    int open_read(const std::string& path) override { return m_real->open_read(path); }
    int create_exclusive(const std::string& path) override {
        return m_real->create_exclusive(path);
    }
    long read(int handle, std::span<uint8_t> buffer) override {
        return m_real->read(handle, buffer);
    }
    int write_all(int handle, std::span<const uint8_t> data) override {
        return m_real->write_all(handle, data);
    }
    int close(int handle) override { return m_real->close(handle); }
    int make_folders(const std::string& path) override { return m_real->make_folders(path); }

private:
    std::unique_ptr<FileOps> m_real;
};

TEST(DownloadMove, RealCopyAcrossVolumesClaimsAFreeNameAndCopiesEveryByte) {
    vessaro::test::TempDir dir("downloads");
    ASSERT_TRUE(dir) << dir.error();
    std::filesystem::create_directories(dir / "Downloads");
    // The first name is taken by a link to nowhere. Opening it for writing without exclusive
    // creation would follow the link and create the file outside Downloads.
    std::filesystem::create_symlink(dir / "nowhere", dir / "Downloads" / "big.bin");
    std::string content;
    // Two full chunks and five bytes, so the real copy needs more than one round and ends with a
    // short one.
    for (size_t i = 0; i < 2 * kCopyChunkBytes + 5; ++i) {
        // The pattern repeats every 251 bytes. As 251 is prime, a chunk that is lost, doubled or
        // swapped changes the content unless the chunk size is a multiple of 251, which a run of
        // one letter would not show.
        content.push_back(static_cast<char>(i * 7 % 251));
    }
    const auto staging = dir / "1-0-big.bin";
    vessaro::test::write_plain(staging, content);
    ASSERT_EQ(::chmod(staging.c_str(), 0755), 0);

    OtherVolume ops;
    const MoveResult result =
        move_into_folder(ops, staging, (dir / "Downloads").string(), "big.bin", "1-0");
    EXPECT_EQ(result.outcome, MoveOutcome::saved);
    EXPECT_EQ(result.filename, "big (1).bin");
    EXPECT_FALSE(std::filesystem::exists(staging));
    EXPECT_EQ(vessaro::test::mode_of(result.path) & 0111, 0u);
    std::ifstream saved(result.path, std::ios::binary);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_EQ(text.str(), content);
    // The dangling link was not followed: nothing was created where it points.
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

TEST(DownloadMove, RealDownloadsThatIsAFileKeepsTheStagingFile) {
    vessaro::test::TempDir dir("downloads");
    ASSERT_TRUE(dir) << dir.error();
    vessaro::test::write_plain(dir / "Downloads", "a file in the folder's place");
    const auto staging = dir / "1-0-a.txt";
    vessaro::test::write_plain(staging, "new");

    const auto ops = make_posix_file_ops();
    const MoveResult result =
        move_into_folder(*ops, staging, (dir / "Downloads").string(), "a.txt", "1-0");
    EXPECT_EQ(result.outcome, MoveOutcome::error);
    // Comes from the real system: a path that goes through a plain file is refused with ENOTDIR.
    // It must reach the caller unchanged and not be taken for a used name.
    EXPECT_EQ(result.error, ENOTDIR);
    EXPECT_TRUE(std::filesystem::exists(staging));
    // Lists the whole folder, so a stray partial file would show up too. The order counts in this
    // comparison, with "1" before "D".
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"1-0-a.txt", "Downloads"}));
}

TEST(DownloadMove, ReadHeadReadsAtMostTheBuffer) {
    vessaro::test::TempDir dir("downloads");
    ASSERT_TRUE(dir) << dir.error();
    const auto ops = make_posix_file_ops();
    std::array<uint8_t, 512> head{};
    vessaro::test::write_plain(dir / "long", std::string(2000, 'z'));
    // The result is the number of bytes read: 512 of 2000, as the buffer holds no more.
    EXPECT_EQ(read_head(*ops, (dir / "long").string(), head), 512);
    vessaro::test::write_plain(dir / "short", "MZ");
    // A file shorter than the buffer is no error. The count tells how much of the buffer belongs
    // to this file, which matters here because the array was already filled by the read before.
    EXPECT_EQ(read_head(*ops, (dir / "short").string(), head), 2);
    EXPECT_EQ(head[0], 'M');
    // A failure is a negative errno and so cannot be confused with an empty file, which gives 0.
    EXPECT_EQ(read_head(*ops, (dir / "missing").string(), head), -ENOENT);
}

}  // namespace
}  // namespace vessaro::downloads
