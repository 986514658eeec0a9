#include "page/page_dismiss.h"

#include <limits>

#include "page/page_info_scripts.h"
#include "tabs/tab_id.h"
#include "tabs/tab_owners.h"

namespace vessaro::page {

std::atomic<uint64_t> page_dismiss_gen{0};

namespace {

void watch(shell::Shell& shell, const std::string& id, uint64_t generation, std::stop_token stop) {
    const std::string label = tabs::tab_label(id);
    const std::string probe = dismiss_probe_script(shell);
    for (uint32_t probes = 0;; ++probes) {
        if (!shell::sleep_unless_stopped(stop, kDismissProbeInterval) ||
            page_dismiss_gen.load() != generation || probes >= kMaxDismissProbes) {
            return;
        }
        if (!shell.has_web_view(label)) {
            return;
        }
        shell.evaluate_script(
            label, probe, [&shell, id, generation](Result<std::optional<std::string>> answer) {
                // A probe that was under way when the watch ended is ignored.
                if (page_dismiss_gen.load() != generation || !answer || !*answer) {
                    return;
                }
                if (parse_click_count(**answer) != 0) {
                    Json payload = Json::object();
                    payload["tabId"] = id;
                    tabs::emit_to_owner(shell, id, "tab://page-click", std::move(payload));
                }
            });
    }
}

}  // namespace

uint64_t parse_click_count(std::string_view answer) {
    auto is_space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!answer.empty() && is_space(answer.front())) {
        answer.remove_prefix(1);
    }
    while (!answer.empty() && is_space(answer.back())) {
        answer.remove_suffix(1);
    }
    if (answer.starts_with('+')) {
        answer.remove_prefix(1);
    }
    if (answer.empty()) {
        return 0;
    }
    uint64_t value = 0;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (const char c : answer) {
        if (c < '0' || c > '9') {
            return 0;
        }
        const auto digit = static_cast<uint64_t>(c - '0');
        if (value > (kMax - digit) / 10) {
            return 0;
        }
        value = value * 10 + digit;
    }
    return value;
}

Result<Json> arm_page_dismiss(shell::Shell& shell, std::string id) {
    const uint64_t generation = ++page_dismiss_gen;
    shell.start_worker([&shell, id = std::move(id), generation](std::stop_token stop) {
        watch(shell, id, generation, std::move(stop));
    });
    return Json(nullptr);
}

Result<Json> disarm_page_dismiss(shell::Shell&) {
    ++page_dismiss_gen;
    return Json(nullptr);
}

}  // namespace vessaro::page
