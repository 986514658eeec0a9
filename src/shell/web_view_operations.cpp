// The operations on one web view that tabs need beyond loading it: placement, history, user
// agent, colours, full screen, find, print, and handing URIs to the desktop.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <system_error>

#include "shell/child_view.h"
#include "shell/chrome_view.h"
#include "shell/gtk_shell.h"
#include "shell/main_thread.h"
#include "shell/window_host.h"

namespace vessaro::shell {

void GtkShell::park_web_view(const std::string& label) {
    MainThread::post([this, label] {
        ChildView* view = find_child_view(label);
        if (!view) {
            return;
        }
        // A parked page cannot keep the keyboard: its window would be left with no focus at
        // all, and keys typed next would reach nothing. Its chrome takes the focus instead
        // (a request to focus the page can arrive just before the chrome shows another tab).
        GtkWidget* widget = GTK_WIDGET(view->web_view());
        const bool had_focus = gtk_widget_is_focus(widget);
        view->park();
        if (!had_focus) {
            return;
        }
        for (const auto& [window_label, host] : m_windows) {
            if (GTK_WIDGET(host->window()) == gtk_widget_get_toplevel(widget)) {
                gtk_widget_grab_focus(GTK_WIDGET(host->chrome().web_view()));
                return;
            }
        }
    });
}

void GtkShell::go_back(const std::string& label) {
    with_native_web_view(label, [](WebKitWebView* web_view) {
        if (webkit_web_view_can_go_back(web_view)) {
            webkit_web_view_go_back(web_view);
        }
    });
}

void GtkShell::go_forward(const std::string& label) {
    with_native_web_view(label, [](WebKitWebView* web_view) {
        if (webkit_web_view_can_go_forward(web_view)) {
            webkit_web_view_go_forward(web_view);
        }
    });
}

void GtkShell::focus_web_view(const std::string& label) {
    with_native_web_view(label, [](WebKitWebView* web_view) {
        // A parked tab never takes the keyboard: keys typed into a page out of sight would be
        // lost to the user (a request for it can arrive after the chrome showed another tab).
        if (gtk_widget_get_child_visible(GTK_WIDGET(web_view))) {
            gtk_widget_grab_focus(GTK_WIDGET(web_view));
        }
    });
}

void GtkShell::set_zoom(const std::string& label, double level) {
    MainThread::post([this, label, level] {
        if (ChildView* view = find_child_view(label)) {
            if (webkit_web_view_get_zoom_level(view->web_view()) != level) {
                webkit_web_view_set_zoom_level(view->web_view(), level);
            }
        }
    });
}

void GtkShell::set_user_agent(const std::string& label, const std::string& user_agent) {
    MainThread::post([this, label, user_agent] {
        if (ChildView* view = find_child_view(label)) {
            WebKitSettings* settings = webkit_web_view_get_settings(view->web_view());
            // Setting the same text again would still notify every observer of the settings.
            const char* current = webkit_settings_get_user_agent(settings);
            if (!current || user_agent != current) {
                webkit_settings_set_user_agent(settings, user_agent.c_str());
            }
        }
    });
}

void GtkShell::set_under_page_color(const std::string& label, Rgb color) {
    // WebKitGTK has no colour for the over-scroll area alone: its background colour is also
    // the default background of every page, so a tab given the chrome's colour would show a
    // page without a background of its own (and about:blank) on it, dark text on a dark
    // colour in a dark mood. Tabs keep the engine's white; only the chrome's own view, whose
    // page always paints its background, takes the colour.
    MainThread::post([this, label, color] {
        if (ChromeView* chrome = find_chrome_view(label)) {
            const GdkRGBA rgba{color.red / 255.0, color.green / 255.0, color.blue / 255.0, 1.0};
            webkit_web_view_set_background_color(chrome->web_view(), &rgba);
        }
    });
}

void GtkShell::allow_element_fullscreen(const std::string& label) {
    MainThread::post([this, label] {
        if (ChildView* view = find_child_view(label)) {
            webkit_settings_set_enable_fullscreen(webkit_web_view_get_settings(view->web_view()),
                                                  TRUE);
        }
    });
}

void GtkShell::find_in_page(const std::string& label, FindRequest request,
                            std::function<void(bool)> on_done) {
    MainThread::post(
        [this, label, request = std::move(request), on_done = std::move(on_done)]() mutable {
            if (ChildView* view = find_child_view(label)) {
                view->find(request, std::move(on_done));
            }
        });
}

void GtkShell::print_page(const std::string& label) {
    MainThread::post([this, label] {
        if (!find_child_view(label)) {
            return;
        }
        // The dialog runs a loop of its own until it closes; start it from a source of its
        // own so that the rest of the posted work is not held up behind it.
        struct Job {
            GtkShell* shell;
            std::string label;
        };
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            +[](gpointer data) -> gboolean {
                std::unique_ptr<Job> job(static_cast<Job*>(data));
                ChildView* view = job->shell->find_child_view(job->label);
                if (!view || MainThread::is_shut_down()) {
                    return G_SOURCE_REMOVE;
                }
                auto operation = GObjectPtr<WebKitPrintOperation>::adopt(
                    webkit_print_operation_new(view->web_view()));
                if (job->shell->m_print_settings) {
                    webkit_print_operation_set_print_settings(operation.get(),
                                                              job->shell->m_print_settings.get());
                }
                GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view->web_view()));
                const auto response = webkit_print_operation_run_dialog(
                    operation.get(), GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
                if (response == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
                    job->shell->m_print_settings = GObjectPtr<GtkPrintSettings>::retain(
                        webkit_print_operation_get_print_settings(operation.get()));
                    // Printing goes on after the dialog; the operation lives until it ends.
                    g_signal_connect(g_object_ref(operation.get()), "finished",
                                     G_CALLBACK(+[](WebKitPrintOperation* done, gpointer) {
                                         g_object_unref(done);
                                     }),
                                     nullptr);
                }
                return G_SOURCE_REMOVE;
            },
            new Job{this, label}, nullptr);
    });
}

void GtkShell::open_uri_externally(const std::string& uri) {
    MainThread::post([uri] {
        g_app_info_launch_default_for_uri_async(
            uri.c_str(), nullptr, nullptr,
            +[](GObject*, GAsyncResult* result, gpointer) {
                GErrorPtr error;
                g_app_info_launch_default_for_uri_finish(result, error.out());
            },
            nullptr);
    });
}

std::string_view GtkShell::page_script(std::string_view name) {
    return m_page_scripts.get(name);
}

void GtkShell::start_worker(std::function<void(std::stop_token)> body) {
    std::lock_guard lock(m_workers_mutex);
    if (m_workers_stopped) {
        return;
    }
    // Workers that have finished are joined (at once) as new ones start.
    m_workers.remove_if([](Worker& worker) { return worker.done->load(); });
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        m_workers.push_back(
            Worker{std::jthread([body = std::move(body), done](std::stop_token stop) {
                       body(stop);
                       *done = true;
                   }),
                   done});
    } catch (const std::system_error&) {
        // No thread to spare: the loop does not run.
    }
}

void GtkShell::stop_workers() {
    std::list<Worker> workers;
    {
        std::lock_guard lock(m_workers_mutex);
        m_workers_stopped = true;
        workers.swap(m_workers);
    }
    for (auto& worker : workers) {
        worker.thread.request_stop();
    }
    // Joined as the list goes; the main loop has shut down, so no worker waits on it.
}

}  // namespace vessaro::shell
