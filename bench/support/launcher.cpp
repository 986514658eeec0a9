/*
 * Runs a program in a throwaway home with its own log, and talks to it over two pipes. The child
 * gets the control pipe as stdin and the report pipe at a fixed descriptor, announced by an
 * environment variable; on its side attach_report_channel() must succeed before report_line()
 * writes anything. The parent buffers the reports and hands them out line by line. stop() closes
 * the control pipe, waits, then kills what is left; it can find orphaned helpers only if
 * become_subreaper() was called before the launch.
 */
#include "support/launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/process_tree.h"

extern char** environ;

namespace vessaro::bench {

namespace {

using namespace std::chrono_literals;

// Collects exited children: the programs themselves and the orphans this process adopted.
void reap_children() {
    // WNOHANG keeps this from blocking: the call gives 0 when no child has exited and -1 when
    // there are none, and both end the loop.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

}  // namespace

int64_t monotonic_ns() {
    // This clock is the same for all processes of the machine, so a stamp taken in the child can
    // be compared with one taken in the parent.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void become_subreaper() {
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

namespace {

constexpr const char* kReportVariable = "VESSARO_BENCH_REPORT_FD";
// Stays false when the program was not started by a launcher, which turns report_line() into a
// no-op.
bool g_report_attached = false;

}  // namespace

void attach_report_channel() {
    const char* value = std::getenv(kReportVariable);
    if (!value || std::atoi(value) != kReportDescriptor) {
        return;
    }
    // Removed so that processes started from here do not take themselves for the reporting
    // program.
    unsetenv(kReportVariable);
    // Close-on-exec keeps helpers from holding the pipe open; the reader would otherwise see no
    // end of file when the program ends. The call fails if the descriptor is not open, and
    // reporting then stays off.
    g_report_attached = fcntl(kReportDescriptor, F_SETFD, FD_CLOEXEC) == 0;
}

void report_line(const std::string& line) {
    if (!g_report_attached) {
        return;
    }
    const std::string text = line + "\n";
    // One write per line keeps lines whole; the pipe takes far more than a line at once.
    [[maybe_unused]] const ssize_t written = write(kReportDescriptor, text.data(), text.size());
}

// Returns as soon as the fork is done, so success does not mean that the program could be
// executed. A failed exec shows later, as a report pipe that ends without a line.
Result<std::unique_ptr<LaunchedProgram>> LaunchedProgram::start(
    const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return Error{"no program to start"};
    }
    test::TempDir root("bench");
    if (!root) {
        return Error{"cannot create a temporary directory: " + root.error()};
    }
    std::unique_ptr<LaunchedProgram> program(new LaunchedProgram(std::move(root)));

    // Everything the child needs is prepared before the fork.
    std::vector<std::string> variables;
    // Each launch gets empty folders for these, so it neither reads the user's profile nor finds
    // anything left by an earlier launch.
    const std::vector<std::pair<std::string, std::string>> fresh = {
        {"HOME", "home"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_STATE_HOME", "state"},
    };
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const auto& [fresh_name, folder] : fresh) {
            replaced = replaced || name == fresh_name;
        }
        // The inherited values are left out, because a name listed twice would leave it open which
        // one the program reads.
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    for (const auto& [name, folder] : fresh) {
        const std::filesystem::path path = program->m_root / folder;
        std::filesystem::create_directories(path);
        variables.push_back(name + "=" + path.string());
    }
    variables.push_back(std::string(kReportVariable) + "=" + std::to_string(kReportDescriptor));
    // These pointers lead into the strings of variables, so they are collected only after the last
    // one was added; growing the vector later would invalidate them.
    std::vector<char*> environment;
    for (std::string& variable : variables) {
        environment.push_back(variable.data());
    }
    environment.push_back(nullptr);
    const std::string home = (program->m_root / "home").string();
    std::vector<std::string> arguments = argv;
    for (std::string& argument : arguments) {
        // Moves on by the length of the inserted path, so the inserted text is not searched again.
        for (size_t at = 0; (at = argument.find(kHomeInArguments, at)) != std::string::npos;
             at += home.size()) {
            argument.replace(at, kHomeInArguments.size(), home);
        }
    }
    std::vector<char*> argument_pointers;
    for (std::string& argument : arguments) {
        argument_pointers.push_back(argument.data());
    }
    argument_pointers.push_back(nullptr);
    const std::string log_path = (program->m_root / "output.log").string();

    // Both ends of both pipes are close-on-exec, and the child keeps only the copies made by dup2.
    // If it kept the writing end of control, closing that pipe in stop() would not give it an end
    // of file.
    int control[2];
    int reports[2];
    if (pipe2(control, O_CLOEXEC) != 0 || pipe2(reports, O_CLOEXEC) != 0) {
        return Error{std::string("cannot create pipes: ") + std::strerror(errno)};
    }
    const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    // A program that dies must not take the benchmark down with it when it is written to.
    signal(SIGPIPE, SIG_IGN);
    // Read before the fork, so the measured times include the fork and the exec.
    program->m_started_ns = monotonic_ns();
    const pid_t pid = fork();
    if (pid < 0) {
        return Error{std::string("cannot fork: ") + std::strerror(errno)};
    }
    if (pid == 0) {
        // Ignored signals stay ignored across exec; the program gets the default.
        signal(SIGPIPE, SIG_DFL);
        // A session of its own detaches the program from the terminal, so a Ctrl+C there does not
        // reach it directly.
        setsid();
        dup2(control[0], STDIN_FILENO);
        // Without a log file the program keeps the output streams of the benchmark.
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        // dup2 onto the same number would leave close-on-exec set.
        if (reports[1] == kReportDescriptor) {
            fcntl(kReportDescriptor, F_SETFD, 0);
        } else {
            dup2(reports[1], kReportDescriptor);
        }
        // The path is used as given, without a search of PATH. The call returns only on failure,
        // and _exit() then leaves without flushing stdio buffers copied from the parent.
        execve(argument_pointers[0], argument_pointers.data(), environment.data());
        _exit(127);
    }
    // The parent must drop its copy of the reports' writing end, or its read would never see the
    // end of the pipe.
    close(control[0]);
    close(reports[1]);
    if (log >= 0) {
        close(log);
    }
    program->m_pid = pid;
    program->m_control = control[1];
    program->m_reports = reports[0];
    return program;
}

// stop() closes only the control pipe, so the report pipe is closed here. After an earlier stop()
// the call returns at once.
LaunchedProgram::~LaunchedProgram() {
    stop();
    if (m_reports >= 0) {
        close(m_reports);
    }
}

// Looks in the buffer before the clock, so a line already read is returned even with a timeout of
// 0. Bytes after the newline stay for the next call; an unfinished last line is not returned.
std::optional<std::string> LaunchedProgram::next_report(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const size_t newline = m_buffer.find('\n');
        if (newline != std::string::npos) {
            std::string line = m_buffer.substr(0, newline);
            m_buffer.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms || m_reports < 0) {
            return std::nullopt;
        }
        pollfd waiting{m_reports, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the check of the time left
        // decides whether to give up.
        if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char chunk[4096];
        const ssize_t got = read(m_reports, chunk, sizeof chunk);
        if (got <= 0) {
            // The program closed its end: it has ended.
            close(m_reports);
            m_reports = -1;
            return std::nullopt;
        }
        m_buffer.append(chunk, static_cast<size_t>(got));
    }
}

// Skipped lines are lost, so prefixes must be awaited in the order they are sent. The rest of the
// line is returned: "loaded 123" with the prefix "loaded " gives "123". One deadline covers all
// lines.
std::optional<std::string> LaunchedProgram::wait_for(const std::string& prefix,
                                                     std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        auto line = next_report(std::max(left, 0ms));
        if (!line) {
            return std::nullopt;
        }
        if (line->starts_with(prefix)) {
            return line->substr(prefix.size());
        }
    }
}

bool LaunchedProgram::has_exited() const {
    // Looks without collecting it: stop() still waits for it.
    siginfo_t info{};
    // waitid() also gives 0 when nothing has exited; si_pid, zeroed above, tells the two cases
    // apart.
    return m_stopped ||
           (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == m_pid);
}

// False after stop(), and also when the program is gone: start() ignores SIGPIPE, so the write
// fails instead of ending this process.
bool LaunchedProgram::send_line(const std::string& line) {
    if (m_control < 0) {
        return false;
    }
    const std::string text = line + "\n";
    return write(m_control, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void LaunchedProgram::stop(std::chrono::milliseconds grace) {
    if (m_stopped) {
        return;
    }
    // Set first, so that the destructor's call does nothing after an explicit stop.
    m_stopped = true;
    const pid_t self = getpid();
    if (m_control >= 0) {
        // The program sees the end of its stdin, which is the only request to quit it gets during
        // the grace time.
        close(m_control);
        m_control = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + grace;
    bool root_done = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!root_done) {
            int status = 0;
            root_done = waitpid(m_pid, &status, WNOHANG) == m_pid;
        }
        reap_children();
        // The program's own exit is not enough, as helpers may outlive it and would disturb the
        // next launch.
        if (root_done && process_tree(m_pid, self).empty()) {
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    // What did not quit in time is killed, helpers included.
    for (int round = 0; round < 50; ++round) {
        // Read anew each round, since processes may appear or change parents while others are
        // being killed.
        const auto left = process_tree(m_pid, self);
        if (left.empty() && root_done) {
            return;
        }
        for (const ProcessInfo& process : left) {
            kill(process.pid, SIGKILL);
        }
        if (!root_done) {
            kill(m_pid, SIGKILL);
            root_done = waitpid(m_pid, nullptr, 0) == m_pid;
        }
        reap_children();
        std::this_thread::sleep_for(20ms);
    }
}

// Gives at most the last 2000 bytes: a log of 2500 loses its first 500. If the log could not be
// created, the answer is empty.
std::string LaunchedProgram::log_tail() const {
    std::ifstream file(m_root / "output.log");
    std::stringstream text;
    text << file.rdbuf();
    std::string all = text.str();
    constexpr size_t kShown = 2000;
    return all.size() > kShown ? all.substr(all.size() - kShown) : all;
}

}  // namespace vessaro::bench
