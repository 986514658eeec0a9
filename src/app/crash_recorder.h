#pragma once

// The crash recorder: makes native crashes leave a "crash" record in the journal. Crash records
// are written from the terminate handler, from failed checks and from signal handlers, where
// the process may be in any state, so everything here is async-signal-safe and keeps its state
// in static storage: the one process-wide state of the program that has to be.

#include <cstddef>
#include <string_view>

#include "app/journal.h"

namespace vessaro::app {

// The `source` member of crash records: the layer that crashed.
inline constexpr std::string_view kCrashSource = "native-shell";
// The `location` of crashes that carry no source position (uncaught exceptions and fatal
// signals); it keeps the "file:line" form readers expect.
inline constexpr std::string_view kUnknownCrashLocation = "unknown:0";

// Makes native crashes leave a "crash" record in `journal`'s file: uncaught C++ exceptions
// (through the terminate handler, which then calls the previous one), the fatal signals
// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (after which the signal's default action ends the
// process) and failed `VESSARO_CHECK`s. At most one crash record is written per process, so an
// abort that follows a recorded failure does not record the same crash twice. Calling it again
// only takes up another journal's path.
void install_panic_hook(const Journal& journal);

// Appends one journal line with a single write, which O_APPEND places at the end of the file
// as a unit, so the crash recorder (which writes without the journal lock) and a concurrent
// append never interleave. Only calls that a signal handler may make are used.
//
// `buffer[0]` is spare room; the line is `buffer[1, size)` and ends in "\n". When the file
// ends in an incomplete line (a write cut short by a full disk or a killed process), the spare
// byte becomes a "\n", so the new record starts a line of its own instead of being glued to the
// fragment, which would make both unreadable.
//
// The journal is created rw------- (and made so when found readable by others). A symbolic
// link at `path` is never written through: it is unlinked and the journal created in its place.
void append_journal_line(const char* path, char* buffer, size_t size) noexcept;

}  // namespace vessaro::app
