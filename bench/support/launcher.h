#pragma once

// Starts a program for measurement and ends it with everything it spawned.
//
// The program runs as a session leader (its helpers stay in its session even when they are
// reparented), with a fresh home and fresh XDG data, cache, configuration and state
// directories (the desktop session's runtime directory stays: it holds the display and bus
// sockets). It reports events as lines on descriptor 3, and takes the end of its standard
// input as the request to quit. Its own output goes to a log that is shown if it fails.
// In its arguments, kHomeInArguments stands for its fresh home's path.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "support/temp_dir.h"

namespace vessaro::bench {

// The report descriptor that launched programs write their event lines to.
inline constexpr int kReportDescriptor = 3;

// Replaced by the launched program's fresh home in its arguments.
inline constexpr std::string_view kHomeInArguments = "{home}";

// CLOCK_MONOTONIC in nanoseconds: one clock for every process of the machine, so a program's
// report can be compared with the moment the benchmark started it.
int64_t monotonic_ns();

// Makes this process adopt the orphans of the programs it starts, so that a helper whose
// parent exits is still found (see process_tree()).
void become_subreaper();

// Inside a launched program: takes the report descriptor if the launcher provided one (and keeps
// it from the program's own child processes). Call first thing in main().
void attach_report_channel();
// Writes one report line; does nothing when the program was not started by the launcher.
void report_line(const std::string& line);

class LaunchedProgram {
public:
    static Result<std::unique_ptr<LaunchedProgram>> start(const std::vector<std::string>& argv);
    ~LaunchedProgram();
    LaunchedProgram(const LaunchedProgram&) = delete;
    LaunchedProgram& operator=(const LaunchedProgram&) = delete;

    pid_t pid() const { return m_pid; }
    // monotonic_ns() just before the program was forked.
    int64_t started_ns() const { return m_started_ns; }

    // The next report line, or nothing when the program ended or the time ran out.
    std::optional<std::string> next_report(std::chrono::milliseconds timeout);
    // Waits for a report line that starts with `prefix` and returns the rest of it.
    std::optional<std::string> wait_for(const std::string& prefix,
                                        std::chrono::milliseconds timeout);

    // Whether the program itself has exited (its helpers may still run).
    bool has_exited() const;

    // Writes one line to the program's standard input.
    bool send_line(const std::string& line);

    // Asks the program to quit, waits for it and its helpers, and kills what is left after
    // `grace`.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(10));

    // The end of the program's own output, for error messages.
    std::string log_tail() const;

private:
    explicit LaunchedProgram(test::TempDir root) : m_root(std::move(root)) {}

    pid_t m_pid = 0;
    int64_t m_started_ns = 0;
    int m_control = -1;
    int m_reports = -1;
    std::string m_buffer;
    test::TempDir m_root;
    bool m_stopped = false;
};

}  // namespace vessaro::bench
