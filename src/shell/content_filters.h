#pragma once

// The engine's content filters: rule lists in the engine's content-blocker JSON format,
// compiled once into a store in the application's cache directory and attached to the content
// managers of web views, which then block matching requests inside the engine. Toolkit-free;
// every method may be called from any thread (see shell.h).

#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

namespace vessaro::shell {

class ContentFilters {
public:
    virtual ~ContentFilters() = default;

    // Makes the rule list available under `identifier`: loaded from the store when an earlier
    // run compiled it, otherwise compiled (by the engine, off the main thread) and saved.
    // `done` hears, once and on the main thread, whether a filter is now ready, or the engine's
    // reason why not.
    virtual void prepare_filter(std::string identifier, std::string json_rules,
                                std::function<void(Result<void>)> done) = 0;
    // Deletes from the store every filter whose identifier begins with `prefix`, except `keep`.
    virtual void remove_stored_filters(std::string prefix, std::string keep) = 0;
    // Replaces the filters of a child web view: none, or the filter prepared under
    // `identifier` (none when it is not ready). Nothing happens when no web view has the label.
    virtual void set_web_view_filter(const std::string& label,
                                     std::optional<std::string> identifier) = 0;
};

}  // namespace vessaro::shell
