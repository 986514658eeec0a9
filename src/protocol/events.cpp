#include "protocol/events.h"

#include <algorithm>
#include <string>

#include "base/check.h"

namespace vessaro::protocol {

namespace {

// With checks enabled, an event outside the table or a payload that is not of the declared
// type is a broken invariant of the native side.
void check_declared([[maybe_unused]] const EventSpec& event, [[maybe_unused]] const Json& payload) {
#ifndef NDEBUG
    VESSARO_CHECK(std::find(kEventTable.begin(), kEventTable.end(), &event) != kEventTable.end(),
                  "emitted an event that is not in the event table");
    if (auto problem = mismatch(payload, event.payload)) {
        const std::string message = "\"" + std::string(event.name) +
                                    "\" payload does not match its declaration: " + *problem;
        VESSARO_CHECK(false, message);
    }
#endif
}

}  // namespace

void emit_to(shell::Events& events, const std::string& label, const EventSpec& event,
             Json payload) {
    check_declared(event, payload);
    events.emit_to(label, event.name, std::move(payload));
}

void emit_all(shell::Events& events, const EventSpec& event, Json payload) {
    check_declared(event, payload);
    events.emit_all(event.name, std::move(payload));
}

void emit_dynamic_to(shell::Events& events, const std::string& label, const std::string& event,
                     Json payload) {
    events.emit_to(label, event, std::move(payload));
}

}  // namespace vessaro::protocol
