#include "app/crash_recorder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "base/check.h"
#include "base/text.h"

namespace vessaro::app {

namespace fs = std::filesystem;

void append_journal_line(const char* path, char* buffer, size_t size) noexcept {
    constexpr int kFlags = O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path, kFlags, 0600);
    if (fd < 0 && errno == ELOOP) {
        // A symbolic link planted in the journal's place is replaced by the journal itself,
        // never written through; a link planted again in between makes the write fail.
        ::unlink(path);
        fd = ::open(path, kFlags | O_EXCL, 0600);
    }
    if (fd < 0) {
        return;
    }
    size_t start = 1;
    struct stat status {};
    char last = '\n';
    const bool known = ::fstat(fd, &status) == 0;
    if (known && (status.st_mode & 077) != 0) {
        // A journal from before files were private becomes private.
        ::fchmod(fd, 0600);
    }
    if (known && status.st_size > 0 && ::pread(fd, &last, 1, status.st_size - 1) == 1 &&
        last != '\n') {
        buffer[0] = '\n';
        start = 0;
    }
    [[maybe_unused]] const ssize_t written = ::write(fd, buffer + start, size - start);
    ::close(fd);
}

namespace {

// ---- Crash records ----------------------------------------------------------------------
//
// Crash records are written from the terminate handler, from failed checks and from signal
// handlers, where the process may be in any state: the heap may be corrupt and any lock may be
// held by the crashing thread. So they are built without allocating, in static storage, and
// written with one `write` without the journal lock and without the 500-line cut. Their id is
// the current time in milliseconds; the next seeding of the counter starts above it.

// Where crash records go, fixed when the panic hook is installed, as C strings.
char s_crash_data_dir[PATH_MAX];
char s_crash_journal[PATH_MAX];
constinit std::atomic<bool> s_crash_target_known{false};

// Only the first crash of a process is recorded: a failed check or an uncaught exception ends
// in abort(), whose SIGABRT must not add a second record, and a handler that crashes again
// must not recurse. Atomics that are always lock-free may be used in signal handlers.
constinit std::atomic<bool> s_crash_recorded{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Room for the fixed members plus the longest location and message (each escaped character
// takes at most six bytes, and the text is cut before it would pass its budget).
constexpr size_t kMaxLocationBytes = 1024;
constexpr size_t kMaxMessageBytes = 4096;
char s_crash_line[kMaxLocationBytes + kMaxMessageBytes + 512];

constinit std::atomic<bool> s_hook_installed{false};
std::terminate_handler s_previous_terminate = nullptr;

// A spare stack for the signal handlers of the installing thread, so that a stack overflow
// there can still be recorded.
alignas(16) char s_signal_stack[64 * 1024];

// The two-character escape JSON has for `c`, or nothing.
std::string_view short_escape(unsigned char c) noexcept {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        default:
            return {};
    }
}

// Text built in a fixed buffer without allocating. Text that would not fit is dropped; the
// buffer sizes above make that impossible for crash records.
class FixedText {
public:
    FixedText(char* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}

    size_t size() const { return m_size; }

    void append(std::string_view text) noexcept {
        if (text.size() > m_capacity - m_size) {
            return;
        }
        std::memcpy(m_buffer + m_size, text.data(), text.size());
        m_size += text.size();
    }

    void append_decimal(uint64_t value) noexcept {
        char digits[20];
        size_t count = 0;
        do {
            digits[sizeof digits - 1 - count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        append(std::string_view(digits + sizeof digits - count, count));
    }

    // A JSON string literal of `text`, cut at a character boundary before the escaped content
    // would pass `max_bytes`. Ill-formed UTF-8 becomes U+FFFD, byte by byte, so the line stays
    // valid JSON whatever an exception message holds.
    void append_json_string(std::string_view text, size_t max_bytes) noexcept {
        append("\"");
        size_t used = 0;
        while (!text.empty()) {
            const unsigned char c = static_cast<unsigned char>(text[0]);
            char control[6] = {'\\', 'u', '0', '0', '0', '0'};
            std::string_view piece = short_escape(c);
            size_t consumed = 1;
            if (piece.empty() && c < 0x20) {
                control[4] = "0123456789abcdef"[c >> 4];
                control[5] = "0123456789abcdef"[c & 0xF];
                piece = std::string_view(control, sizeof control);
            } else if (piece.empty()) {
                const size_t length = utf8_sequence_length(text);
                piece = length == 0 ? std::string_view("\\ufffd") : text.substr(0, length);
                consumed = std::max<size_t>(length, 1);
            }
            if (used + piece.size() > max_bytes) {
                break;
            }
            append(piece);
            used += piece.size();
            text.remove_prefix(consumed);
        }
        append("\"");
    }

private:
    char* m_buffer;
    size_t m_capacity;
    size_t m_size = 0;
};

uint64_t clock_ms() noexcept {
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || now.tv_sec < 0) {
        return 0;
    }
    return static_cast<uint64_t>(now.tv_sec) * 1000 +
           static_cast<uint64_t>(now.tv_nsec) / 1'000'000;
}

// Writes {"data": {"location", "message", "source"}, "id", "kind": "crash", "ts"}. Safe in a
// signal handler.
void write_crash_record(std::string_view location, std::string_view message) noexcept {
    if (!s_crash_target_known.load() || s_crash_recorded.exchange(true)) {
        return;
    }
    // mkdir, unlike a recursive directory creation, may be called here; a data directory
    // whose parents are missing has no journal to add to anyway.
    ::mkdir(s_crash_data_dir, 0700);
    const uint64_t now = clock_ms();
    FixedText line(s_crash_line, sizeof s_crash_line);
    line.append(" ");  // The spare byte `append_journal_line` asks for.
    line.append("{\"data\":{\"location\":");
    line.append_json_string(location, kMaxLocationBytes);
    line.append(",\"message\":");
    line.append_json_string(message, kMaxMessageBytes);
    line.append(",\"source\":");
    line.append_json_string(kCrashSource, kMaxLocationBytes);
    line.append("},\"id\":");
    line.append_decimal(now);
    line.append(",\"kind\":\"crash\",\"ts\":");
    line.append_decimal(now);
    line.append("}\n");
    append_journal_line(s_crash_journal, s_crash_line, line.size());
}

std::string_view message_or_panic(const char* text) {
    return text == nullptr || *text == '\0' ? std::string_view("panic") : std::string_view(text);
}

// Records the exception that is ending the process: its text when it has one, "panic"
// otherwise (also when terminate was called without an exception).
void record_current_exception() noexcept {
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        write_crash_record(kUnknownCrashLocation, "panic");
        return;
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& error) {
        write_crash_record(kUnknownCrashLocation, message_or_panic(error.what()));
    } catch (const std::string& text) {
        write_crash_record(kUnknownCrashLocation, message_or_panic(text.c_str()));
    } catch (const char* text) {
        write_crash_record(kUnknownCrashLocation, message_or_panic(text));
    } catch (...) {
        write_crash_record(kUnknownCrashLocation, "panic");
    }
}

[[noreturn]] void on_terminate() noexcept {
    record_current_exception();
    if (s_previous_terminate != nullptr) {
        s_previous_terminate();
    }
    std::abort();
}

struct FatalSignal {
    int number;
    std::string_view message;
};

constexpr FatalSignal kFatalSignals[] = {
    {SIGSEGV, "fatal signal SIGSEGV"}, {SIGBUS, "fatal signal SIGBUS"},
    {SIGFPE, "fatal signal SIGFPE"},   {SIGILL, "fatal signal SIGILL"},
    {SIGABRT, "fatal signal SIGABRT"},
};

void on_fatal_signal(int number) {
    const int saved_errno = errno;
    std::string_view message = "fatal signal";
    for (const FatalSignal& fatal : kFatalSignals) {
        if (fatal.number == number) {
            message = fatal.message;
        }
    }
    write_crash_record(kUnknownCrashLocation, message);
    // Hand the signal to its default action, which ends the process (with a core dump where
    // enabled). It is blocked while this handler runs and arrives as soon as it returns; a
    // fault that returns to its instruction faults again into the default action.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(number, &default_action, nullptr);
    errno = saved_errno;
    ::raise(number);
}

bool copy_path(const fs::path& path, char (&target)[PATH_MAX]) {
    const std::string& text = path.native();
    if (text.size() >= sizeof target) {
        return false;
    }
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

void set_crash_target(const std::optional<fs::path>& log) {
    s_crash_target_known.store(false);
    if (log && copy_path(*log, s_crash_journal) &&
        copy_path(log->parent_path(), s_crash_data_dir)) {
        s_crash_target_known.store(true);
    }
}

void install_signal_stack() {
    // Only when the thread has none yet: the sanitizers install their own.
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) {
        return;
    }
    stack_t spare{};
    spare.ss_sp = s_signal_stack;
    spare.ss_size = sizeof s_signal_stack;
    ::sigaltstack(&spare, nullptr);
}

}  // namespace

void install_panic_hook(const Journal& journal) {
    set_crash_target(journal.log_path());
    set_check_failure_recorder(&write_crash_record);
    if (s_hook_installed.exchange(true)) {
        return;
    }
    s_previous_terminate = std::set_terminate(&on_terminate);
    install_signal_stack();
    for (const FatalSignal& fatal : kFatalSignals) {
        struct sigaction action {};
        action.sa_handler = &on_fatal_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        ::sigaction(fatal.number, &action, nullptr);
    }
}

}  // namespace vessaro::app
