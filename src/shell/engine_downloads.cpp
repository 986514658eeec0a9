#include "shell/engine_downloads.h"

#include "shell/child_view.h"
#include "shell/gtk_shell.h"

namespace vessaro::shell {

// One download the engine started, from its start until it finished.
struct EngineDownloads::Running {
    EngineDownloads* owner = nullptr;
    DownloadKey key = 0;
    GObjectPtr<WebKitDownload> download;
    // The tab's handler, kept for the download's whole life: the tab may close before it ends.
    DownloadHandler handler;
    std::string url;
    // Whether the handler gave the engine a path, and so expects to hear the end.
    bool has_destination = false;
    bool failed = false;

    ~Running() {
        if (download) {
            g_signal_handlers_disconnect_by_data(download.get(), this);
        }
    }
};

EngineDownloads::EngineDownloads(GtkShell& shell) : m_shell(shell) {}

EngineDownloads::~EngineDownloads() = default;

void EngineDownloads::watch(WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_started), this);
}

void EngineDownloads::cancel_all() {
    for (const auto& [key, running] : m_running) {
        webkit_download_cancel(running->download.get());
    }
}

void EngineDownloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* downloads = static_cast<EngineDownloads*>(self);
    WebKitWebView* web_view = webkit_download_get_web_view(download);
    const ChildView* view =
        web_view ? downloads->m_shell.find_child_view(ChildView::label_of(web_view)) : nullptr;
    if (!view || !view->spec().on_download.decide_destination) {
        // Only tabs download, and only through their handler.
        webkit_download_cancel(download);
        return;
    }
    auto running = std::make_unique<Running>();
    running->owner = downloads;
    running->key = downloads->m_next_key++;
    running->download = GObjectPtr<WebKitDownload>::retain(download);
    running->handler = view->spec().on_download;
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    running->url = uri ? uri : "";
    // The engine never replaces a file; the staging names are new anyway.
    webkit_download_set_allow_overwrite(download, FALSE);
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination),
                     running.get());
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), running.get());
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), running.get());
    downloads->m_running.emplace(running->key, std::move(running));
}

gboolean EngineDownloads::on_decide_destination(WebKitDownload* download, gchar* suggested,
                                                gpointer data) {
    auto* running = static_cast<Running*>(data);
    DownloadRequest request;
    request.key = running->key;
    request.url = running->url;
    if (suggested && *suggested) {
        request.suggested_filename = suggested;
    }
    const std::optional<std::filesystem::path> path = running->handler.decide_destination(request);
    if (!path) {
        webkit_download_cancel(download);
        return TRUE;
    }
    running->has_destination = true;
    webkit_download_set_destination(download, path->c_str());
    return TRUE;
}

void EngineDownloads::on_failed(WebKitDownload*, GError*, gpointer data) {
    // The engine reports the end next, with "finished".
    static_cast<Running*>(data)->failed = true;
}

void EngineDownloads::on_finished(WebKitDownload*, gpointer data) {
    auto* running = static_cast<Running*>(data);
    const DownloadKey key = running->key;
    if (running->has_destination && running->handler.finished) {
        running->handler.finished(key, !running->failed);
    }
    running->owner->forget(key);
}

void EngineDownloads::forget(DownloadKey key) {
    m_running.erase(key);
}

}  // namespace vessaro::shell
