#include "tabs/tab_owners.h"

#include <map>
#include <mutex>

namespace vessaro::tabs {

namespace {

struct Owners {
    std::mutex mutex;
    std::map<std::string, std::string> by_tab;
};

// Created on first use and never destroyed: pollers on their own threads may still look an
// owner up while the process exits.
Owners& owners() {
    static auto* instance = new Owners;
    return *instance;
}

}  // namespace

void record_tab_owner(const std::string& tab_id, const std::string& chrome) {
    std::lock_guard lock(owners().mutex);
    owners().by_tab[tab_id] = chrome;
}

void forget_tab_owner(const std::string& tab_id) {
    std::lock_guard lock(owners().mutex);
    owners().by_tab.erase(tab_id);
}

std::string owner_chrome(const std::string& tab_id) {
    std::lock_guard lock(owners().mutex);
    auto found = owners().by_tab.find(tab_id);
    return found == owners().by_tab.end() ? std::string("main") : found->second;
}

void emit_to_owner(shell::Shell& shell, const std::string& tab_id, const std::string& event,
                   Json payload) {
    shell.emit_to(owner_chrome(tab_id), event, std::move(payload));
}

}  // namespace vessaro::tabs
