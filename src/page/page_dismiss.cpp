/*
 * Runs a polling watch for clicks in one tab's page. Arming takes a new value of the shared
 * generation counter, resets the page's count with a discarded probe and starts a worker that
 * holds that value. The worker probes at a fixed interval, and a non-zero answer is sent as an
 * event to the tab's owner. Disarming, or arming again, only advances the counter; the old worker
 * and its late answers notice the mismatch and do nothing more.
 */
#include "page/page_dismiss.h"

#include <limits>

#include "base/labels.h"
#include "base/text.h"
#include "page/page_info_scripts.h"
#include "protocol/events.h"
#include "tabs/tab_id.h"

namespace vessaro::page {

namespace {

void watch(PageObservation& page, const std::string& id, uint64_t generation,
           std::stop_token stop) {
    shell::WebViews& web_views = page.shell.web_views;
    const std::string label = labels::tab_label(id);
    const std::string probe = dismiss_probe_script(web_views);
    // With 800 probes 110 ms apart, a watch that nobody disarms ends by itself after about 88
    // seconds.
    for (uint32_t probes = 0;; ++probes) {
        // The generation is compared after the sleep, so a disarm during the wait prevents the
        // next probe.
        if (!shell::sleep_unless_stopped(stop, kDismissProbeInterval) ||
            page.dismiss_generation.load() != generation || probes >= kMaxDismissProbes) {
            return;
        }
        if (!web_views.has_web_view(label)) {
            return;
        }
        // The answer may arrive after this function has returned, so the callback owns copies of
        // the id and generation; `page` is held by reference and must outlive it.
        web_views.evaluate_script(
            label, shell::ScriptWorld::Shell, probe,
            [&page, id, generation](shell::ScriptResult answer) {
                // A probe that was under way when the watch ended is ignored.
                if (page.dismiss_generation.load() != generation || !answer || !*answer) {
                    return;
                }
                // Several clicks between two probes give one event, and the watch goes on
                // afterwards until it is disarmed.
                if (parse_click_count(**answer) != 0) {
                    Json payload = Json::object();
                    payload["tabId"] = id;
                    page.tabs.owners.emit_to_owner(
                        page.shell.events, id, protocol::events::kTabPageClick, std::move(payload));
                }
            });
    }
}

}  // namespace

uint64_t parse_click_count(std::string_view answer) {
    answer = trim_white_space(answer);
    // Only one sign is dropped; in "++5" the second one fails the digit test and the result is 0.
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
        // Tests before multiplying, so the product can't wrap: after 1844674407370955161 a digit 5
        // still fits, giving the largest value, while a 6 is refused.
        if (value > (kMax - digit) / 10) {
            return 0;
        }
        value = value * 10 + digit;
    }
    return value;
}

Result<Json> arm_page_dismiss(PageObservation& page, std::string id) {
    // Advancing the counter first retires any earlier watch before the new one starts.
    const uint64_t generation = ++page.dismiss_generation;
    // Only presses after arming count: a probe now, whose answer nobody reads, starts the
    // tab's count from zero before the watch's first probe.
    page.shell.web_views.evaluate_script(labels::tab_label(id), shell::ScriptWorld::Shell,
                                         dismiss_probe_script(page.shell.web_views), {});
    page.shell.threads.start_worker([&page, id = std::move(id), generation](std::stop_token stop) {
        watch(page, id, generation, std::move(stop));
    });
    return Json(nullptr);
}

Result<Json> disarm_page_dismiss(PageObservation& page) {
    ++page.dismiss_generation;
    return Json(nullptr);
}

}  // namespace vessaro::page
