#pragma once

// The events the shell sends to chrome web views: each declared once, with its name and its
// payload's type. Native code emits through `emit_to` / `emit_all` with these constants; the
// chrome's GeneratedEvents interface is written from `kEventTable`. One line per event.
//
// The one exception is `tool_emit`, which forwards whatever event name a tool panel gives to
// its owner: that path goes through `emit_dynamic_to` and is not part of the table.

#include <array>
#include <string_view>

#include "base/json.h"
#include "protocol/records.h"
#include "protocol/types.h"
#include "shell/events.h"

namespace vessaro::protocol {

struct EventSpec {
    std::string_view name;
    Type payload;
};

namespace events {

using namespace types;

// clang-format off
inline constexpr EventSpec kTabLifecycle{"tab://lifecycle", record(records::kLifecyclePayload)};
inline constexpr EventSpec kTabIcon{"tab://icon", record(records::kTabIconPayload)};
inline constexpr EventSpec kTabUrl{"tab://url", record(records::kTabUrlPayload)};
// The URL a page asked to open in a new window.
inline constexpr EventSpec kTabOpenNew{"tab://open-new", text};
// The URL of a link the user asked to open in a new tab behind the current one (a middle or
// Control click, the page's context menu), or in a new window (the context menu).
inline constexpr EventSpec kTabOpenBackground{"tab://open-background", text};
inline constexpr EventSpec kTabOpenWindow{"tab://open-window", text};
inline constexpr EventSpec kTabFindResult{"tab://find-result", record(records::kFindResult)};
inline constexpr EventSpec kIdentity{"vessaro://identity", record(records::kBrowserIdentity)};
inline constexpr EventSpec kTabPageClick{"tab://page-click", record(records::kPageClickPayload)};
// The callback URL of a finished sign-in, or null when it was cancelled or failed.
inline constexpr EventSpec kOAuthResult{"shell://oauth-result", text_or_null};
inline constexpr EventSpec kTabAdopt{"tab://adopt", record(records::kAdoptTabSeed)};
// Overlay panels: the chrome's own payloads, passed through.
inline constexpr EventSpec kOmniboxRender{"omnibox://render", unknown};
inline constexpr EventSpec kOmniboxPick{"omnibox://pick", unknown};
inline constexpr EventSpec kMenuRender{"menu://render", unknown};
inline constexpr EventSpec kMenuPick{"menu://pick", unknown};
inline constexpr EventSpec kToolClosed{"tool://closed", record(records::kToolClosed)};
// The application menu: an own item's id, and the chrome's id of a tab context-menu entry.
inline constexpr EventSpec kMenuAction{"menu://action", menu_action_id};
inline constexpr EventSpec kMenuTabAction{"menu://tab-action", text};
inline constexpr EventSpec kTabDownload{"tab://download", record(records::kDownloadPayload)};
inline constexpr EventSpec kTabAutofillDetect{"tab://autofill-detect", record(records::kFieldReportPayload)};
inline constexpr EventSpec kTabPwFillRequest{"tab://pwfill-request", record(records::kPwFillRequest)};
inline constexpr EventSpec kTabPwSaved{"tab://pw-saved", record(records::kPwSaved)};
inline constexpr EventSpec kTabCardFillRequest{"tab://cardfill-request", record(records::kCardFillRequest)};
// The sealed vault's envelope, as JSON text.
inline constexpr EventSpec kVaultEnvelope{"vault://envelope", text};
// clang-format on

}  // namespace events

// Every declared event, in the order of the generated interface.
inline constexpr std::array kEventTable = {
    &events::kTabLifecycle,      &events::kTabIcon,
    &events::kTabOpenNew,        &events::kTabFindResult,
    &events::kIdentity,          &events::kTabPageClick,
    &events::kOAuthResult,       &events::kTabAdopt,
    &events::kOmniboxRender,     &events::kOmniboxPick,
    &events::kMenuRender,        &events::kMenuPick,
    &events::kToolClosed,        &events::kMenuAction,
    &events::kMenuTabAction,     &events::kTabDownload,
    &events::kTabAutofillDetect, &events::kTabPwFillRequest,
    &events::kTabPwSaved,        &events::kTabCardFillRequest,
    &events::kVaultEnvelope,     &events::kTabUrl,
    &events::kTabOpenBackground, &events::kTabOpenWindow,
};

// Sends a declared event to the chrome web view `label`, or to every listener. Builds with
// checks enabled verify the payload against the event's declared type first, so a payload
// that drifted from its record stops the program where it is built.
void emit_to(shell::Events& events, const std::string& label, const EventSpec& event, Json payload);
void emit_all(shell::Events& events, const EventSpec& event, Json payload);

// Forwards an event whose name comes from a tool panel at run time: neither the name nor the
// payload is declared here, and the chrome listens for it by that name.
void emit_dynamic_to(shell::Events& events, const std::string& label, const std::string& event,
                     Json payload);

}  // namespace vessaro::protocol
