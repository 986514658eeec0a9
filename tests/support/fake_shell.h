#pragma once

// The whole platform without a display for unit tests: one small fake per capability, and the
// `shell::Shell` that bundles them.

#include "shell/shell.h"
#include "support/fake_app_services.h"
#include "support/fake_content_filters.h"
#include "support/fake_events.h"
#include "support/fake_http.h"
#include "support/fake_sign_in.h"
#include "support/fake_threads.h"
#include "support/fake_web_views.h"
#include "support/fake_website_data.h"
#include "support/fake_windows.h"

namespace vessaro::test {

struct FakeShell {
    FakeShell() = default;
    FakeShell(const FakeShell&) = delete;
    FakeShell& operator=(const FakeShell&) = delete;

    FakeWindows windows;
    FakeWebViews web_views;
    FakeEvents events;
    FakeAppServices app;
    FakeHttp http;
    FakeContentFilters filters;
    FakeWebsiteData website_data;
    FakeSignIn sign_in;
    // Declared last: workers stop first, before anything they use goes away.
    FakeThreads threads;
    shell::Shell platform{windows, web_views, events,       app,    threads,
                          http,    filters,   website_data, sign_in};
};

}  // namespace vessaro::test
