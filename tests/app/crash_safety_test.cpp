// Writers killed at random moments must leave whole values in the store and whole records in
// the journal: a store file holds exactly one of the values written to it, and every journal
// line is a complete JSON record.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <thread>

#include "app/journal.h"
#include "app/store.h"
#include "base/file_util.h"
#include "base/json.h"
#include "support/temp_dir.h"

namespace vessaro::app {
namespace {

namespace fs = std::filesystem;

constexpr size_t kRounds = 40;
constexpr size_t kWritesPerWriter = 300;
constexpr std::string_view kInitialValue = "initial";

// Value number `n` names itself at both ends around a body of one letter, and lengths vary from
// empty to many pages, so a value cut short or mixed with another one is recognisable.
std::string value_number(size_t n) {
    const size_t length = (n * 7919) % 20'000;
    return std::to_string(n) + ":" + std::string(length, static_cast<char>('a' + n % 26)) + ":" +
           std::to_string(n);
}

// Whether `content` is the initial value or a value some writer up to `last_n` wrote.
bool is_whole_written_value(const std::string& content, size_t last_n) {
    if (content == kInitialValue) {
        return true;
    }
    const size_t colon = content.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 20) {
        return false;
    }
    const size_t n = std::stoull(content.substr(0, colon));
    return n <= last_n && content == value_number(n);
}

// Reports each finished pair of writes through `progress`, so that the parent can kill the
// writer at a chosen point of its work however fast the machine is.
[[noreturn]] void write_until_killed(const fs::path& dir, size_t round, int progress) {
    Journal journal(dir);
    for (size_t i = 0; i < kWritesPerWriter; ++i) {
        const size_t n = round * kWritesPerWriter + i;
        (void)store_set(dir, "session", value_number(n));
        // Records of varying length, so that some of them straddle page boundaries.
        journal.append_event("write", Json{{"n", n}, {"pad", std::string(n % 200, 'p')}});
        [[maybe_unused]] const ssize_t sent = write(progress, "w", 1);
    }
    _exit(0);
}

class CrashSafety : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_temp) << m_temp.error(); }

    test::TempDir m_temp{"crash-safety"};
    fs::path m_dir = m_temp.path();
};

TEST_F(CrashSafety, KilledWritersLeaveOnlyWholeStoreValuesAndWholeJournalRecords) {
    ASSERT_TRUE(store_set(m_dir, "session", kInitialValue));
    // A journal close to its limit, so that kills also land in the rewrites of the cut.
    std::string journal_start;
    for (size_t id = 1; id <= kJournalMaxLines - 30; ++id) {
        journal_start +=
            R"({"data":{"n":0},"id":)" + std::to_string(id) + R"(,"kind":"write","ts":1})" + "\n";
    }
    ASSERT_TRUE(replace_file(m_dir / kJournalFileName, m_dir / "start.tmp", journal_start));
    // A fixed seed: the kill moments still vary with scheduling, but the delays are the same
    // from run to run.
    std::mt19937 random(1234);
    std::uniform_int_distribution<size_t> writes_before_kill(0, 10);
    std::uniform_real_distribution<double> log_delay(std::log(1.0), std::log(5'000.0));
    size_t killed_mid_work = 0;
    bool reached_the_cut = false;

    for (size_t round = 0; round < kRounds; ++round) {
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            close(progress[0]);
            write_until_killed(m_dir, round, progress[1]);
        }
        close(progress[1]);
        // Let the writer finish a random number of writes, then kill it a random moment later.
        for (size_t done = 0, wanted = writes_before_kill(random); done < wanted; ++done) {
            char report = 0;
            ASSERT_EQ(read(progress[0], &report, 1), 1);
        }
        const auto delay =
            std::chrono::microseconds(static_cast<long>(std::exp(log_delay(random))));
        std::this_thread::sleep_for(delay);
        kill(writer, SIGKILL);
        close(progress[0]);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        if (WIFSIGNALED(status)) {
            ++killed_mid_work;
        }

        const std::optional<std::string> stored = store_get(m_dir, "session");
        ASSERT_TRUE(stored.has_value()) << "round " << round;
        ASSERT_TRUE(is_whole_written_value(*stored, (round + 1) * kWritesPerWriter))
            << "round " << round << ": " << stored->substr(0, 40) << "… (" << stored->size()
            << " bytes)";

        const std::string journal = read_file(m_dir / kJournalFileName).value_or("");
        ASSERT_TRUE(journal.empty() || journal.back() == '\n') << "round " << round;
        std::istringstream lines(journal);
        size_t count = 0;
        uint64_t previous_id = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            const std::optional<Json> record = parse_json(line);
            ASSERT_TRUE(record && record->is_object()) << "round " << round << ": " << line;
            ASSERT_EQ(record->size(), 4u) << line;
            ASSERT_EQ((*record)["kind"], "write") << line;
            ASSERT_TRUE((*record)["id"].is_number_unsigned()) << line;
            ASSERT_TRUE((*record)["ts"].is_number_unsigned()) << line;
            ASSERT_TRUE((*record)["data"]["n"].is_number_unsigned()) << line;
            // One writer at a time, each seeded from what the last one left.
            const uint64_t id = (*record)["id"].get<uint64_t>();
            ASSERT_GT(id, previous_id) << line;
            previous_id = id;
        }
        ASSERT_LE(count, kJournalMaxLines + 1) << "round " << round;
        reached_the_cut = reached_the_cut || count >= kJournalMaxLines;
    }
    // The delays are far shorter than a writer's work, so nearly every writer dies mid-work.
    EXPECT_GE(killed_mid_work, kRounds / 2);
    // The writers got far enough for kills to land in the journal's rewrites too.
    EXPECT_TRUE(reached_the_cut);
}

}  // namespace
}  // namespace vessaro::app
