#pragma once

#include <glib.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>

#include "shell/gobject_ptr.h"

namespace vessaro::shell {

// A tab web view started ahead of the first tab, so that the web process the first page needs
// starts while the chrome's own page is still loading. It shows nothing and loads no page: a
// script evaluated in its empty document is what starts the process, and that leaves no entry
// in its history. The first tab web view made in the same context takes it over; one that no
// tab claims is destroyed, with its process, when the time to keep it is over.
class SpareTab {
public:
    static std::unique_ptr<SpareTab> start(WebKitWebContext* context,
                                           std::chrono::milliseconds keep);
    ~SpareTab();
    SpareTab(const SpareTab&) = delete;
    SpareTab& operator=(const SpareTab&) = delete;

    // The web view, for a tab of `context`; nothing for any other context or once it was taken
    // or released.
    GObjectPtr<WebKitWebView> take(WebKitWebContext* context);
    bool waiting() const { return static_cast<bool>(m_web_view); }

private:
    SpareTab() = default;
    void release();

    GObjectPtr<WebKitWebView> m_web_view;
    guint m_release_source = 0;
};

}  // namespace vessaro::shell
