/*
 * Finds the processes of one running program by reading /proc. Every process that can be read goes
 * into a flat list first; process_tree() then picks starting points from it by pid, session and
 * adopter, and follows the parent links down to the descendants. The list is gathered one process
 * at a time, so a process that ends before its turn is left out rather than failing the call.
 */
#include "support/process_tree.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace vessaro::bench {

namespace {

// The arguments in cmdline are separated by NUL bytes, so this reads just the first:
// "/usr/lib/WebKitWebProcess" becomes "WebKitWebProcess". Where it is empty, as for kernel
// threads, the fallback is used.
std::string file_name_of_program(pid_t pid, const std::string& fallback) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string first;
    if (!std::getline(file, first, '\0') || first.empty()) {
        return fallback;
    }
    const size_t slash = first.rfind('/');
    return slash == std::string::npos ? first : first.substr(slash + 1);
}

}  // namespace

std::optional<ProcessInfo> read_process(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) {
        return std::nullopt;
    }
    // The command name sits in parentheses and may itself hold spaces and parentheses; the
    // fields after the last closing one are plain numbers and letters.
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(close + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;) {
        values.push_back(value);
    }
    // Counting from the state (field 3 of the file): ppid is 4, session 6, utime 14, stime 15.
    if (values.size() < 13) {
        return std::nullopt;
    }
    ProcessInfo info;
    info.pid = pid;
    info.ppid = static_cast<pid_t>(std::strtol(values[1].c_str(), nullptr, 10));
    info.session = static_cast<pid_t>(std::strtol(values[3].c_str(), nullptr, 10));
    info.user_ticks = std::strtoull(values[11].c_str(), nullptr, 10);
    info.system_ticks = std::strtoull(values[12].c_str(), nullptr, 10);
    info.name = file_name_of_program(pid, line.substr(open + 1, close - open - 1));
    // A zombie has no memory left and its times moved to its parent's counters.
    if (values[0] == "Z" || values[0] == "X") {
        return std::nullopt;
    }
    return info;
}

std::vector<ProcessInfo> list_processes() {
    std::vector<ProcessInfo> processes;
    DIR* proc = opendir("/proc");
    if (!proc) {
        return processes;
    }
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Entries such as "self" leave `end` on a letter and are skipped, so only the numbered
        // directories remain.
        if (*end != '\0' || pid <= 0) {
            continue;
        }
        if (auto info = read_process(static_cast<pid_t>(pid))) {
            processes.push_back(std::move(*info));
        }
    }
    closedir(proc);
    return processes;
}

std::vector<ProcessInfo> process_tree(pid_t root, pid_t adopter) {
    const std::vector<ProcessInfo> all = list_processes();
    std::multimap<pid_t, const ProcessInfo*> children;
    for (const ProcessInfo& info : all) {
        children.emplace(info.ppid, &info);
    }
    std::set<pid_t> members;
    std::vector<const ProcessInfo*> pending;
    for (const ProcessInfo& info : all) {
        // Every child of the adopter except the root counts as adopted; an adopter of 0 turns this
        // test off.
        const bool adopted = adopter != 0 && info.ppid == adopter && info.pid != root;
        if (info.pid == root || info.session == root || adopted) {
            pending.push_back(&info);
        }
    }
    while (!pending.empty()) {
        const ProcessInfo* info = pending.back();
        pending.pop_back();
        // A helper can be queued twice, once for its session and again as a child. The failed
        // insert stops it from being walked a second time.
        if (!members.insert(info->pid).second) {
            continue;
        }
        auto [first, last] = children.equal_range(info->pid);
        for (auto child = first; child != last; ++child) {
            pending.push_back(child->second);
        }
    }
    std::vector<ProcessInfo> tree;
    for (const ProcessInfo& info : all) {
        if (members.count(info.pid) != 0) {
            tree.push_back(info);
        }
    }
    // Puts the root first and keeps the others in the order of the list. If the root has already
    // exited, the result may still hold its helpers.
    std::stable_partition(tree.begin(), tree.end(),
                          [root](const ProcessInfo& info) { return info.pid == root; });
    return tree;
}

}  // namespace vessaro::bench
