#include "app/journal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <unordered_set>

#include "app/crash_recorder.h"
#include "base/app_info.h"
#include "base/check.h"
#include "base/clock.h"
#include "base/file_util.h"
#include "base/text.h"

namespace vessaro::app {

namespace fs = std::filesystem;

namespace {

// The lines of a journal text. "\n" ends a line, so a final "\n" does not start another one;
// a last line without its "\n" (a write cut short) still counts as a line.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Every line followed by "\n"; no lines make an empty text.
std::string join_lines(std::span<const std::string_view> lines) {
    std::string text;
    for (const std::string_view line : lines) {
        text.append(line);
        text.push_back('\n');
    }
    return text;
}

// The record id of a parsed line: an unsigned integer `id` member of an object.
std::optional<uint64_t> record_id(const Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto id = value.find("id");
    if (id == value.end() || !id->is_number_unsigned()) {
        return std::nullopt;
    }
    return id->get<uint64_t>();
}

std::optional<uint64_t> parse_decimal(std::string_view text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

Journal::Journal(std::optional<fs::path> data_dir) : m_data_dir(std::move(data_dir)) {}

std::optional<fs::path> Journal::log_path() const {
    if (!m_data_dir) {
        return std::nullopt;
    }
    return *m_data_dir / kJournalFileName;
}

std::optional<fs::path> Journal::sentinel_path() const {
    if (!m_data_dir) {
        return std::nullopt;
    }
    return *m_data_dir / kSentinelFileName;
}

namespace {

constexpr std::string_view kRedacted = "[redacted]";

bool is_base64url(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// Where the base64url run starting at `at` ends.
size_t base64url_end(std::string_view text, size_t at) {
    while (at < text.size() && is_base64url(text[at])) {
        ++at;
    }
    return at;
}

// The end of a JWT-like token starting at `at` (a segment start), or `at` when there is none.
size_t jwt_end(std::string_view text, size_t at) {
    constexpr size_t kMinSegment = 10;
    size_t end = at;
    for (int segment = 0; segment < 2; ++segment) {
        const size_t segment_end = base64url_end(text, end);
        if (segment_end - end < kMinSegment || text.substr(end, 2) != "ey" ||
            segment_end >= text.size() || text[segment_end] != '.') {
            return at;
        }
        end = segment_end + 1;
    }
    return base64url_end(text, end);
}

bool is_word_break(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' || c == '`' ||
           c == '<' || c == '>' || c == '(' || c == ')' || c == '[' || c == ']';
}

bool is_scheme_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// Whether a word looks like a URL: "/" first, "://" inside, or a scheme and ":" first.
bool is_url_like(std::string_view word) {
    if (word.starts_with('/') || word.find("://") != std::string_view::npos) {
        return true;
    }
    const size_t colon = word.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= 'A' && word[0] <= 'Z'))) {
        return false;
    }
    for (size_t i = 0; i < colon; ++i) {
        if (!is_scheme_char(word[i])) {
            return false;
        }
    }
    // "Error: text" is a word and a colon, not a URL: something must follow the colon.
    return colon + 1 < word.size();
}

std::string cut_queries(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        if (is_word_break(text[at])) {
            out += text[at++];
            continue;
        }
        size_t end = at;
        while (end < text.size() && !is_word_break(text[end])) {
            ++end;
        }
        const std::string_view word = text.substr(at, end - at);
        const size_t query = word.find_first_of("?#");
        if (query != std::string_view::npos && is_url_like(word)) {
            out += word.substr(0, query + 1);
            out += kRedacted;
        } else {
            out += word;
        }
        at = end;
    }
    return out;
}

std::string replace_tokens(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const bool segment_start = at == 0 || !is_base64url(text[at - 1]);
        const size_t end = segment_start ? jwt_end(text, at) : at;
        if (end > at) {
            out += kRedacted;
            at = end;
        } else {
            out += text[at++];
        }
    }
    return out;
}

}  // namespace

std::string redact_error_text(std::string_view text) {
    return replace_tokens(cut_queries(text));
}

Json redacted_event_data(std::string_view kind, Json data) {
    if ((kind != "js_error" && kind != "unhandled_rejection") || !data.is_object()) {
        return data;
    }
    if (auto message = data.find("message"); message != data.end() && message->is_string()) {
        *message = redact_error_text(message->get<std::string>());
    }
    // The source is the tail of a script's URL: whatever follows a "?" or "#" is its query.
    if (auto source = data.find("source"); source != data.end() && source->is_string()) {
        std::string text = source->get<std::string>();
        if (const size_t query = text.find_first_of("?#"); query != std::string::npos) {
            text = text.substr(0, query + 1) + std::string(kRedacted);
        }
        *source = redact_error_text(text);
    }
    return data;
}

void Journal::append_event(std::string_view kind, Json data) {
    const std::optional<fs::path> log = log_path();
    if (!log) {
        return;
    }
    (void)create_private_directories(*m_data_dir);

    // The id is taken before the lock, so records may land slightly out of id order when
    // threads race; readers must not rely on the order of ids.
    Json record = Json::object();
    record["data"] = std::move(data);
    record["id"] = take_id();
    record["kind"] = std::string(kind);
    record["ts"] = now_ms();
    // The leading byte is the spare room `append_journal_line` asks for.
    std::string text = " " + to_json_text(record) + "\n";

    const std::lock_guard lock(m_lock);
    append_journal_line(log->c_str(), text.data(), text.size());
    cut_to_newest_lines(*log);
}

void Journal::cut_to_newest_lines(const fs::path& log) {
    const std::optional<std::string> content = read_file(log);
    if (!content) {
        return;
    }
    const std::vector<std::string_view> lines = split_lines(*content);
    if (lines.size() <= kJournalMaxLines) {
        return;
    }
    const auto newest = std::span(lines).last(kJournalMaxLines);
    (void)replace_file(log, *m_data_dir / kJournalTempFileName, join_lines(newest));
}

std::vector<std::string> Journal::telemetry_peek(size_t limit) {
    std::vector<std::string> records;
    const std::optional<fs::path> log = log_path();
    if (!log || limit == 0) {
        return records;
    }
    const std::lock_guard lock(m_lock);
    const std::optional<std::string> content = read_file(*log);
    if (!content) {
        return records;
    }
    for (const std::string_view line : split_lines(*content)) {
        if (trim_white_space(line).empty()) {
            continue;
        }
        records.emplace_back(line);
        if (records.size() == limit) {
            break;
        }
    }
    return records;
}

void Journal::telemetry_ack(std::span<const uint64_t> ids) {
    const std::optional<fs::path> log = log_path();
    if (ids.empty() || !log) {
        return;
    }
    const std::unordered_set<uint64_t> acknowledged(ids.begin(), ids.end());
    const std::lock_guard lock(m_lock);
    const std::optional<std::string> content = read_file(*log);
    if (!content) {
        return;
    }
    std::vector<std::string_view> kept;
    std::optional<uint64_t> highest_removed;
    for (const std::string_view line : split_lines(*content)) {
        const std::optional<Json> value = parse_json(line);
        if (!value) {
            continue;
        }
        const std::optional<uint64_t> id = record_id(*value);
        if (id && acknowledged.contains(*id)) {
            highest_removed = std::max(highest_removed.value_or(0), *id);
            continue;
        }
        kept.push_back(line);
    }
    // Record the mark before the records leave, so that no order of interruption lets a later
    // seeding hand out an id that has already been uploaded.
    if (highest_removed && *highest_removed < UINT64_MAX) {
        const fs::path mark = *m_data_dir / kNextIdFileName;
        const std::optional<std::string> stored = read_file(mark);
        const std::optional<uint64_t> current =
            stored ? parse_decimal(trim_white_space(*stored)) : std::nullopt;
        if (!current || *current <= *highest_removed) {
            (void)replace_file(mark, *m_data_dir / kNextIdTempFileName,
                               std::to_string(*highest_removed + 1));
        }
    }
    (void)replace_file(*log, *m_data_dir / kJournalTempFileName, join_lines(kept));
}

uint64_t Journal::take_id() {
    std::call_once(m_seeded, [this] { m_next_id.store(first_free_id()); });
    return m_next_id.fetch_add(1);
}

// One more than the largest id in the journal (crash records included) and at least the
// mark left by acknowledgements; 1 for a new journal. Ids beyond the integers JavaScript holds
// exactly (2^53 - 1) are ignored, so that a damaged line cannot move the counter where the
// chrome would read ids it cannot tell apart.
uint64_t Journal::first_free_id() const {
    constexpr uint64_t kLargestSeedId = (uint64_t{1} << 53) - 2;
    uint64_t next = 1;
    if (!m_data_dir) {
        return next;
    }
    if (const std::optional<std::string> content = read_file(*m_data_dir / kJournalFileName)) {
        for (const std::string_view line : split_lines(*content)) {
            const std::optional<Json> value = parse_json(line);
            const std::optional<uint64_t> id = value ? record_id(*value) : std::nullopt;
            if (id && *id <= kLargestSeedId) {
                next = std::max(next, *id + 1);
            }
        }
    }
    if (const std::optional<std::string> mark = read_file(*m_data_dir / kNextIdFileName)) {
        const uint64_t marked = parse_decimal(trim_white_space(*mark)).value_or(1);
        if (marked <= kLargestSeedId + 1) {
            next = std::max(next, marked);
        }
    }
    return next;
}

void Journal::on_launch() {
    const std::string version(kVersion);
    if (const std::optional<fs::path> sentinel = sentinel_path()) {
        std::error_code ignored;
        const fs::file_status found = fs::symlink_status(*sentinel, ignored);
        if (fs::exists(found)) {
            // The previous session did not reach a normal exit. An unreadable sentinel still
            // tells that much, with an empty start time; anything but a plain file (a planted
            // link to another file) is not read, so nothing else ends up in the journal.
            const std::string previous =
                fs::is_regular_file(found) ? read_file(*sentinel).value_or("") : std::string();
            Json data = Json::object();
            data["prevSession"] = std::string(trim_white_space(previous));
            data["version"] = version;
            append_event("hard_exit", std::move(data));
        }
        (void)create_private_directories(*m_data_dir);
        (void)replace_file(*sentinel, *m_data_dir / kSentinelTempFileName,
                           std::to_string(now_ms()));
    }
    Json data = Json::object();
    data["arch"] = std::string(kArchName);
    data["os"] = std::string(kOsName);
    data["version"] = version;
    append_event("launch", std::move(data));
}

void Journal::remove_sentinel() {
    if (const std::optional<fs::path> sentinel = sentinel_path()) {
        std::error_code ignored;
        fs::remove(*sentinel, ignored);
    }
}

}  // namespace vessaro::app
