#pragma once

// Page observation: the body of every tab's page-load handler and the pollers that watch a
// page from outside until it settles, turning title, favicon and identity changes into events
// for the tab's owner chrome.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "page/page_observation.h"
#include "tabs/tab_state.h"

namespace vessaro::page {

// The steps, for the handlers and the pollers (and for tests).

// Emits "ready" when the (title, favicon) pair differs from the last one sent; true if it did.
bool ready_step(PageObservation& page, tabs::TabState& tab, const std::optional<std::string>& title,
                const std::optional<std::string>& favicon);
// Emits "vessaro://identity" when the rebuilt identity's JSON differs from the last one sent.
void identity_step(PageObservation& page, tabs::TabState& tab, const Json& identity);

// Starts a poller thread for the tab and the navigation generation.
void start_poller(PageObservation& page, const std::shared_ptr<tabs::TabState>& tab,
                  uint64_t generation);

}  // namespace vessaro::page
