#pragma once

// The diagnostics journal: a local, append-only file of event records that the native shell
// writes (launches, unclean exits, crashes), the chrome adds to through a command, and the
// chrome drains by reading the oldest records and acknowledging the ones it has uploaded.
//
// Files, all in the application data directory:
// - "vessaro-diagnostics.jsonl": one record per line, each a compact JSON object followed by
//   "\n", members in alphabetical order {data, id, kind, ts}. `id` is an unsigned 64-bit
//   number, `ts` the time of recording in milliseconds since 1970-01-01 UTC.
// - "vessaro-diagnostics.jsonl.tmp": only while the journal is rewritten; the rewrite is
//   renamed over the journal, so a reader never sees a half-written journal.
// - "vessaro-session.lock": the decimal start time in milliseconds of the running session,
//   without a line end. It exists from start-up until a normal exit, so finding it at start-up
//   means the previous session ended by a crash or a forced termination. It is written through
//   "vessaro-session.lock.tmp", like the rewrites of the journal.
// - "vessaro-diagnostics.next-id": the smallest id the journal may still give out, in decimal.
//   Acknowledged records leave the journal, and the chrome files uploads under the record id,
//   so ids must not start again from 1 once the journal has been drained.
// Every file is rw------- and a data directory the journal creates rwx------. No write follows
// a symbolic link planted at one of these names: rewrites go through a freshly created
// temporary file renamed over the name, and appends refuse a link (the crash recorder's append
// replaces it with the real file).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace vessaro::app {

inline constexpr std::string_view kJournalFileName = "vessaro-diagnostics.jsonl";
inline constexpr std::string_view kJournalTempFileName = "vessaro-diagnostics.jsonl.tmp";
inline constexpr std::string_view kSentinelFileName = "vessaro-session.lock";
inline constexpr std::string_view kSentinelTempFileName = "vessaro-session.lock.tmp";
inline constexpr std::string_view kNextIdFileName = "vessaro-diagnostics.next-id";
inline constexpr std::string_view kNextIdTempFileName = "vessaro-diagnostics.next-id.tmp";

// After each recorded event the journal keeps only its newest lines, which bounds the file and
// the cost of every later read.
inline constexpr size_t kJournalMaxLines = 500;

// Error text the chrome reports, as the journal keeps it: URL query strings and fragments are
// cut (from the first "?" or "#" of every URL-like word: one that begins with a scheme and ":",
// with "/", or holds "://"), and JWT-like tokens (three base64url segments joined by dots, the
// first two at least 10 characters and beginning "ey", as every encoded JSON object does; the
// third may be empty, as in an unsigned token) are replaced, each by "[redacted]". Codes,
// verifiers, tokens and passwords in callback URLs therefore never reach the file.
std::string redact_error_text(std::string_view text);

// The data of a chrome event ("js_error" and "unhandled_rejection") with its `message`
// redacted and its `source` (a script URL's last segment) cut at its query as well; other
// kinds' data unchanged.
Json redacted_event_data(std::string_view kind, Json data);

// One journal over one application data directory. Every operation is safe from any thread;
// appends, reads and rewrites are serialised by the journal lock. File-system failures are
// swallowed: the journal never makes a command fail and never stops start-up. When the data
// directory is unknown, every operation does nothing and reads are empty.
class Journal {
public:
    explicit Journal(std::optional<std::filesystem::path> data_dir);
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    std::optional<std::filesystem::path> log_path() const;
    std::optional<std::filesystem::path> sentinel_path() const;

    // Records one event with the next id and the current time, then cuts the journal to its
    // newest `kJournalMaxLines` lines.
    void append_event(std::string_view kind, Json data);

    // The oldest record lines, unchanged and without line ends, at most `limit` of them; blank
    // lines are skipped.
    std::vector<std::string> telemetry_peek(size_t limit);

    // Removes the records with these ids, and with them every line that is not JSON (blank or
    // damaged lines go at the first acknowledgement). Nothing happens when `ids` is empty.
    void telemetry_ack(std::span<const uint64_t> ids);

    // At start-up: records "hard_exit" when the previous session left its sentinel, writes
    // this session's sentinel, then records "launch".
    void on_launch();

    // At a normal exit: deletes the sentinel, which marks the session as cleanly ended.
    void remove_sentinel();

private:
    uint64_t take_id();
    uint64_t first_free_id() const;
    void cut_to_newest_lines(const std::filesystem::path& log);

    const std::optional<std::filesystem::path> m_data_dir;
    // The journal lock.
    std::mutex m_lock;
    // Ids come from a counter seeded from the files on first use, outside the journal lock.
    std::once_flag m_seeded;
    std::atomic<uint64_t> m_next_id{1};
};

}  // namespace vessaro::app
