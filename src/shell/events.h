#pragma once

// Events to chrome web views, by label or to every listener. Toolkit-free; any thread.

#include <string>
#include <string_view>

#include "base/json.h"

namespace vessaro::shell {

class Events {
public:
    virtual ~Events() = default;

    // Delivery to a label no chrome web view carries does nothing.
    virtual void emit_to(const std::string& label, std::string_view event, Json payload) = 0;
    virtual void emit_all(std::string_view event, Json payload) = 0;
};

}  // namespace vessaro::shell
