#include "app/journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/crash_recorder.h"
#include "base/app_info.h"
#include "base/check.h"
#include "base/file_util.h"
#include "base/json.h"
#include "support/temp_dir.h"

namespace vessaro::app {
namespace {

namespace fs = std::filesystem;

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_temp) << m_temp.error(); }

    fs::path log() const { return m_dir / kJournalFileName; }
    fs::path sentinel() const { return m_dir / kSentinelFileName; }
    void write(const fs::path& path, std::string_view content) const {
        std::ofstream(path, std::ios::binary) << content;
    }
    std::string journal_text() const { return read_file(log()).value_or("<missing>"); }
    std::vector<Json> records() const {
        std::vector<Json> parsed;
        std::istringstream lines(journal_text());
        for (std::string line; std::getline(lines, line);) {
            std::optional<Json> value = parse_json(line);
            EXPECT_TRUE(value.has_value()) << line;
            parsed.push_back(value.value_or(Json()));
        }
        return parsed;
    }
    // The id of a record appended by a journal freshly seeded from the files.
    uint64_t id_of_next_append() const {
        Journal journal(m_dir);
        journal.append_event("probe", nullptr);
        const std::vector<std::string> lines = journal.telemetry_peek(kJournalMaxLines + 1);
        return parse_json(lines.back()).value()["id"].get<uint64_t>();
    }

    test::TempDir m_temp{"journal"};
    fs::path m_dir = m_temp.path();
};

TEST_F(JournalTest, TheFirstIdIsOneMoreThanTheLargestUnsignedIdOfAnyObjectLine) {
    struct Case {
        const char* name;
        std::optional<std::string> journal;
        uint64_t first_id;
    };
    const Case cases[] = {
        {"missing journal", std::nullopt, 1},
        {"empty journal", "", 1},
        {"only damaged lines", "garbage\n{\"id\":\n\n   \n", 1},
        {"largest wins, not last", "{\"id\":3}\n{\"id\":7}\n{\"id\":5}\n", 8},
        {"ids that are not unsigned integers are ignored",
         "{\"id\":-4}\n{\"id\":2.5}\n{\"id\":\"90\"}\n[{\"id\":50}]\n{\"id\":2}\n", 3},
        {"a crash record's millisecond id",
         "{\"id\":4}\n{\"id\":1700000000123,\"kind\":\"crash\"}\n", 1700000000124},
        {"an unfinished last line does not hide earlier ids", "{\"id\":9}\n{\"id\":12", 10},
        {"ids beyond 2^53 - 1 are ignored",
         "{\"id\":6}\n{\"id\":1152921504606846976}\n{\"id\":9007199254740992}\n", 7},
    };
    for (const Case& c : cases) {
        fs::remove(log());
        if (c.journal) {
            write(log(), *c.journal);
        }
        EXPECT_EQ(id_of_next_append(), c.first_id) << c.name;
    }
}

TEST_F(JournalTest, RecordsAreCompactObjectsWithMembersInAlphabeticalOrder) {
    Journal journal(m_dir / "not-yet-created");
    journal.append_event("tab_crash", Json{{"zeta", 1}, {"alpha", "ä"}});
    journal.append_event("second", nullptr);

    const auto lines = journal.telemetry_peek(10);
    ASSERT_EQ(lines.size(), 2u);
    const Json first = parse_json(lines[0]).value();
    EXPECT_EQ(lines[0], R"({"data":{"zeta":1,"alpha":"ä"},"id":1,"kind":"tab_crash","ts":)" +
                            std::to_string(first["ts"].get<uint64_t>()) + "}");
    EXPECT_GT(first["ts"].get<uint64_t>(), 1'600'000'000'000u);
    EXPECT_EQ(parse_json(lines[1]).value()["id"], 2);
}

TEST_F(JournalTest, AppendingBeyondFiveHundredLinesDropsTheOldest) {
    struct Case {
        size_t lines_before;
        size_t lines_after;
        std::string first_line_after;
    };
    const Case cases[] = {
        {499, 500, R"({"id":1})"},
        {500, 500, R"({"id":2})"},
        {520, 500, R"({"id":22})"},
    };
    for (const Case& c : cases) {
        std::string content;
        for (size_t i = 1; i <= c.lines_before; ++i) {
            content += "{\"id\":" + std::to_string(i) + "}\n";
        }
        write(log(), content);
        Journal journal(m_dir);
        journal.append_event("newest", nullptr);

        const std::vector<Json> after = records();
        ASSERT_EQ(after.size(), c.lines_after) << c.lines_before;
        EXPECT_EQ(journal.telemetry_peek(1).front(), c.first_line_after);
        EXPECT_EQ(after.back()["kind"], "newest");
        EXPECT_EQ(after.back()["id"], c.lines_before + 1);
        EXPECT_FALSE(fs::exists(m_dir / kJournalTempFileName));
    }
}

TEST_F(JournalTest, PeekReturnsTheOldestNonBlankLinesUnchanged) {
    struct Case {
        const char* name;
        std::optional<std::string> journal;
        size_t limit;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"missing journal", std::nullopt, 10, {}},
        {"limit zero", "{\"id\":1}\n", 0, {}},
        {"blank lines are skipped",
         "\n  \n{\"id\":1}\n\t\r\n{\"id\":2}\n\n",
         10,
         {"{\"id\":1}", "{\"id\":2}"}},
        {"at most the limit, oldest first",
         "{\"id\":1}\n{\"id\":2}\n{\"id\":3}\n",
         2,
         {"{\"id\":1}", "{\"id\":2}"}},
        {"damaged lines are returned as they are",
         "not json\n {\"id\":4} \n{\"id\":5",
         5,
         {"not json", " {\"id\":4} ", "{\"id\":5"}},
    };
    for (const Case& c : cases) {
        fs::remove(log());
        if (c.journal) {
            write(log(), *c.journal);
        }
        Journal journal(m_dir);
        EXPECT_EQ(journal.telemetry_peek(c.limit), c.lines) << c.name;
    }
}

TEST_F(JournalTest, AckRemovesMatchingRecordsAndEveryLineThatIsNotJson) {
    struct Case {
        const char* name;
        std::optional<std::string> journal;
        std::vector<uint64_t> ids;
        std::optional<std::string> after;
    };
    const Case cases[] = {
        {"matching ids", "{\"id\":1}\n{\"id\":2}\n{\"id\":3}\n", {3, 1}, "{\"id\":2}\n"},
        {"no id matches, damaged and blank lines still go",
         "{\"id\":1}\ngarbage\n\n  \n{\"id\":2\n{\"id\":2}\n",
         {99},
         "{\"id\":1}\n{\"id\":2}\n"},
        {"JSON lines without an unsigned id stay",
         "{\"kind\":\"x\"}\n{\"id\":-1}\n[1]\n7\n",
         {1},
         "{\"kind\":\"x\"}\n{\"id\":-1}\n[1]\n7\n"},
        {"everything acknowledged leaves an empty journal", "{\"id\":1}\n{\"id\":2}\n", {1, 2}, ""},
        {"no ids changes nothing", "garbage\n{\"id\":1}\n", {}, "garbage\n{\"id\":1}\n"},
        {"a missing journal stays missing", std::nullopt, {1}, std::nullopt},
    };
    for (const Case& c : cases) {
        fs::remove(log());
        if (c.journal) {
            write(log(), *c.journal);
        }
        Journal journal(m_dir);
        journal.telemetry_ack(c.ids);
        EXPECT_EQ(read_file(log()), c.after) << c.name;
        EXPECT_FALSE(fs::exists(m_dir / kJournalTempFileName)) << c.name;
    }
}

// The chrome files each upload under its record id, so an id must not come back after its
// record has been acknowledged and the journal has been drained.
TEST_F(JournalTest, AcknowledgedIdsAreNotGivenOutAgainAfterTheJournalIsDrained) {
    {
        Journal journal(m_dir);
        journal.append_event("a", nullptr);
        journal.append_event("b", nullptr);
        journal.append_event("c", nullptr);
        const uint64_t ids[] = {1, 2, 3};
        journal.telemetry_ack(ids);
        ASSERT_EQ(journal_text(), "");
    }
    EXPECT_EQ(id_of_next_append(), 4u);
    {
        // An older acknowledgement does not lower the mark.
        Journal journal(m_dir);
        const uint64_t old_ids[] = {4, 2};
        journal.telemetry_ack(old_ids);
    }
    EXPECT_EQ(id_of_next_append(), 5u);
}

TEST_F(JournalTest, AnAppendAfterAnUnfinishedLineStartsALineOfItsOwn) {
    write(log(), "{\"id\":1}\n{\"id\":2,\"kind\":\"cut sh");
    Journal journal(m_dir);
    journal.append_event("next", nullptr);
    const auto lines = journal.telemetry_peek(10);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "{\"id\":2,\"kind\":\"cut sh");
    EXPECT_EQ(parse_json(lines[2]).value()["kind"], "next");
}

TEST_F(JournalTest, FirstLaunchRecordsOnlyTheLaunchWithIdOneAndWritesTheSentinel) {
    Journal journal(m_dir / "data");
    journal.on_launch();

    const auto lines = journal.telemetry_peek(10);
    ASSERT_EQ(lines.size(), 1u);
    const Json record = parse_json(lines[0]).value();
    EXPECT_EQ(lines[0], R"({"data":{"arch":")" + std::string(kArchName) +
                            R"(","os":"linux","version":")" + std::string(kVersion) +
                            R"("},"id":1,"kind":"launch","ts":)" +
                            std::to_string(record["ts"].get<uint64_t>()) + "}");
    const std::string started = read_file(*journal.sentinel_path()).value();
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.find_first_not_of("0123456789"), std::string::npos) << started;
}

TEST_F(JournalTest, LaunchAfterAForcedQuitRecordsHardExitThenLaunchWithConsecutiveIds) {
    Journal(m_dir).on_launch();
    const std::string previous_start = read_file(sentinel()).value();

    Journal(m_dir).on_launch();  // The next process, without the exit path in between.

    const std::vector<Json> all = records();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]["kind"], "hard_exit");
    EXPECT_EQ(all[1]["data"].dump(),
              Json({{"prevSession", previous_start}, {"version", kVersion}}).dump());
    EXPECT_EQ(all[2]["kind"], "launch");
    EXPECT_EQ(all[1]["id"], 2);
    EXPECT_EQ(all[2]["id"], 3);
    EXPECT_TRUE(fs::exists(sentinel()));
}

TEST_F(JournalTest, LaunchAfterACleanExitRecordsNoHardExit) {
    Journal first(m_dir);
    first.on_launch();
    first.remove_sentinel();
    EXPECT_FALSE(fs::exists(sentinel()));

    Journal(m_dir).on_launch();
    const std::vector<Json> all = records();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]["kind"], "launch");
    EXPECT_EQ(all[1]["id"], 2);
}

TEST_F(JournalTest, HardExitCarriesTheTrimmedSentinelAndAnUnreadableOneCountsAsEmpty) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> leave_sentinel;
        std::string prev_session;
    };
    const Case cases[] = {
        {"digits", [this](const fs::path& p) { write(p, "1700000000000"); }, "1700000000000"},
        {"white space around", [this](const fs::path& p) { write(p, " \t17\r\n"); }, "17"},
        {"empty", [this](const fs::path& p) { write(p, ""); }, ""},
        {"a directory in its place", [](const fs::path& p) { fs::create_directory(p); }, ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(m_dir);
        fs::create_directory(m_dir);
        c.leave_sentinel(sentinel());
        Journal(m_dir).on_launch();
        const std::vector<Json> all = records();
        ASSERT_EQ(all.size(), 2u) << c.name;
        EXPECT_EQ(all[0]["kind"], "hard_exit") << c.name;
        EXPECT_EQ(all[0]["data"]["prevSession"], c.prev_session) << c.name;
        EXPECT_EQ(all[1]["kind"], "launch") << c.name;
    }
}

TEST_F(JournalTest, AnUnknownDataDirectoryMakesEveryOperationANoOp) {
    Journal journal(std::nullopt);
    EXPECT_FALSE(journal.log_path().has_value());
    EXPECT_FALSE(journal.sentinel_path().has_value());
    journal.on_launch();
    journal.append_event("e", nullptr);
    const uint64_t ids[] = {1};
    journal.telemetry_ack(ids);
    journal.remove_sentinel();
    EXPECT_TRUE(journal.telemetry_peek(10).empty());
}

// ---- Crash records, written by a forked child that dies; the parent reads the journal ----

void throw_runtime_error() {
    throw std::runtime_error("boom");
}
void throw_int() {
    throw 42;
}
// A throw that leaves a noexcept function ends in std::terminate with the exception current.
void call_without_unwinding(void (*function)()) noexcept {
    function();
}

void fail_check(const char* message) {
    VESSARO_CHECK(1 + 1 == 3, message);
}
constexpr int kCheckLine = __LINE__ - 2;  // The line of the check above.

std::string check_location() {
    return std::string(__FILE__) + ":" + std::to_string(kCheckLine);
}

TEST_F(JournalTest, NativeCrashesLeaveExactlyOneCrashRecordWithoutTheCut) {
    const std::string long_message(10'000, 'x');
    struct Case {
        const char* name;
        std::function<void()> crash;
        int signal;
        std::string location;
        std::string message;
    };
    const Case cases[] = {
        {"failed check", [] { fail_check("invariant broken"); }, SIGABRT, check_location(),
         "invariant broken"},
        {"failed check with characters JSON must escape",
         [] { fail_check("say \"hi\"\\ \n\t\x01 bad \xff\xc0 ok é"); }, SIGABRT, check_location(),
         "say \"hi\"\\ \n\t\x01 bad \xEF\xBF\xBD\xEF\xBF\xBD ok é"},
        {"uncaught exception", [] { call_without_unwinding(&throw_runtime_error); }, SIGABRT,
         "unknown:0", "boom"},
        {"uncaught exception without text", [] { call_without_unwinding(&throw_int); }, SIGABRT,
         "unknown:0", "panic"},
        {"segmentation fault", [] { std::raise(SIGSEGV); }, SIGSEGV, "unknown:0",
         "fatal signal SIGSEGV"},
        {"bus error", [] { std::raise(SIGBUS); }, SIGBUS, "unknown:0", "fatal signal SIGBUS"},
        {"over-long message", [&long_message] { fail_check(long_message.c_str()); }, SIGABRT,
         check_location(), std::string(4096, 'x')},
    };
    for (const Case& c : cases) {
        fs::remove_all(m_dir);
        fs::create_directory(m_dir);
        // A full journal: crash records are not followed by the 500-line cut.
        std::string full;
        for (size_t i = 1; i <= kJournalMaxLines; ++i) {
            full += "{\"id\":" + std::to_string(i) + "}\n";
        }
        write(log(), full);

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDERR_FILENO);
            const Journal journal(m_dir);
            install_panic_hook(journal);
            c.crash();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name << " exited with " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;

        const std::vector<Json> all = records();
        ASSERT_EQ(all.size(), kJournalMaxLines + 1) << c.name;
        const Json& crash = all.back();
        ASSERT_TRUE(crash.is_object()) << c.name;
        std::vector<std::string> keys;
        for (const auto& [key, value] : crash.items()) {
            keys.push_back(key);
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"data", "id", "kind", "ts"})) << c.name;
        EXPECT_EQ(crash["kind"], "crash") << c.name;
        EXPECT_EQ(crash["id"], crash["ts"]) << c.name;
        EXPECT_GT(crash["ts"].get<uint64_t>(), 1'600'000'000'000u) << c.name;
        EXPECT_EQ(crash["data"].dump(),
                  Json({{"location", c.location}, {"message", c.message}, {"source", kCrashSource}})
                      .dump())
            << c.name;

        // The next seeding starts above the crash record's millisecond id.
        EXPECT_EQ(id_of_next_append(), crash["id"].get<uint64_t>() + 1) << c.name;
    }
}

TEST(ErrorRedaction, CutsQueriesOfUrlsAndReplacesJwtLikeTokens) {
    const std::string jwt =
        "eyJhbGciOiJSUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dBjftJeZ4CVP-"
        "mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
    const std::string unsigned_jwt = "eyJhbGciOiJub25lIn0.eyJ1aWQiOiJhZGEifQ.";
    struct Case {
        std::string message;
        std::string kept;
    };
    const Case cases[] = {
        {"Failed to fetch https://oauth2.googleapis.com/token?code=4%2F0AX&code_verifier=abc",
         "Failed to fetch https://oauth2.googleapis.com/token?[redacted]"},
        {"bad callback 'com.googleusercontent.apps.000-dev:/oauthredirect?code=xyz&state=s'",
         "bad callback 'com.googleusercontent.apps.000-dev:/oauthredirect?[redacted]'"},
        {"at /app/index.js?token=abc:12:5", "at /app/index.js?[redacted]"},
        {"redirect s:/cb#access_token=abc&x=1 failed", "redirect s:/cb#[redacted] failed"},
        {"(http://127.0.0.1:8787/me?session=s)", "(http://127.0.0.1:8787/me?[redacted])"},
        {"token " + jwt + " was refused", "token [redacted] was refused"},
        {"Bearer " + unsigned_jwt, "Bearer [redacted]"},
        {"id_token=" + jwt, "id_token=[redacted]"},
        // Ordinary text stays as it was.
        {"Cannot read properties of undefined (reading 'x')",
         "Cannot read properties of undefined (reading 'x')"},
        {"Error: why? because", "Error: why? because"},
        {"Unexpected token '?'", "Unexpected token '?'"},
        {"https://identitytoolkit.googleapis.com/v1/accounts:signInWithIdp failed",
         "https://identitytoolkit.googleapis.com/v1/accounts:signInWithIdp failed"},
        {"a.b.c and averylongword.anotherlongword.third",
         "a.b.c and averylongword.anotherlongword.third"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(redact_error_text(c.message), c.kept) << c.message;
    }
}

TEST_F(JournalTest, TheChromesErrorsAreRedactedBeforeTheyAreWritten) {
    Journal journal(m_dir);
    Json error = {{"message", "Failed https://a.test/cb?code=secret"},
                  {"source", "index.js?v=secret"},
                  {"line", 3},
                  {"col", 0}};
    journal.append_event("js_error", redacted_event_data("js_error", error));
    journal.append_event(
        "unhandled_rejection",
        redacted_event_data("unhandled_rejection", {{"message", "s:/cb?code=secret"}}));
    journal.append_event("launch", redacted_event_data("launch", {{"note", "x:/y?secret"}}));
    const std::string text = journal_text();
    EXPECT_EQ(text.find("code=secret"), std::string::npos) << text;
    const auto written = records();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0]["data"]["message"], "Failed https://a.test/cb?[redacted]");
    EXPECT_EQ(written[0]["data"]["source"], "index.js?[redacted]");
    EXPECT_EQ(written[0]["data"]["line"], 3);
    EXPECT_EQ(written[1]["data"]["message"], "s:/cb?[redacted]");
    // Other kinds are the shell's own records, kept as given.
    EXPECT_EQ(written[2]["data"]["note"], "x:/y?secret");
}

}  // namespace
}  // namespace vessaro::app
