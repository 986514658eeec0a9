#pragma once

// The engine's downloads, from every context the shell makes: each one is handed to the
// download handler of the tab web view it started in, and cancelled when it started anywhere
// else (the chrome, a web view without a handler). Main thread only.

#include <webkit2/webkit2.h>

#include <map>
#include <memory>

#include "shell/gobject_ptr.h"
#include "shell/web_views.h"

namespace vessaro::shell {

class GtkShell;

class EngineDownloads {
public:
    explicit EngineDownloads(GtkShell& shell);
    EngineDownloads(const EngineDownloads&) = delete;
    EngineDownloads& operator=(const EngineDownloads&) = delete;
    ~EngineDownloads();

    // Hears of every download the context starts.
    void watch(WebKitWebContext* context);
    // When the program quits: cancels every download still running.
    void cancel_all();

private:
    struct Running;
    static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
    static gboolean on_decide_destination(WebKitDownload*, gchar* suggested, gpointer running);
    static void on_failed(WebKitDownload*, GError*, gpointer running);
    static void on_finished(WebKitDownload*, gpointer running);
    void forget(DownloadKey key);

    GtkShell& m_shell;
    DownloadKey m_next_key = 1;
    std::map<DownloadKey, std::unique_ptr<Running>> m_running;
};

}  // namespace vessaro::shell
