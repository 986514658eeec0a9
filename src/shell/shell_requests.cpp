// Requests from chrome web views: the bridge's own messages, commands for the browser and the
// shell's own services (window, app, updater, process), which the message tables declare.

#include <algorithm>

#include "protocol/service_table.h"
#include "shell/chrome_view.h"
#include "shell/gtk_shell.h"
#include "shell/main_thread.h"
#include "shell/window_host.h"

namespace vessaro::shell {

namespace {

// A null value gives {"ok":null}, so a success without a result still differs from an error, which
// has the key "err" instead.
std::string ok_text(const Json& value) {
    Json reply = Json::object();
    reply["ok"] = value;
    return to_json_text(reply);
}

std::string error_text(const std::string& message) {
    Json reply = Json::object();
    reply["err"] = message;
    return to_json_text(reply);
}

// The text is built on whichever thread answers, and just the finished string is posted on.
// Services that answer from a spawned task can therefore use the same reply as those that answer
// at once.
std::function<void(Result<Json>)> answer_on_main(std::function<void(std::string)> reply) {
    return [reply = std::move(reply)](Result<Json> result) {
        std::string text = result ? ok_text(*result) : error_text(result.error());
        MainThread::post([reply, text = std::move(text)] { reply(text); });
    };
}

// The display name of the desktop's default handler for `scheme`, or null. Schemes are kept to
// the URL grammar's letters so that nothing else reaches GIO's content-type lookup.
Json default_handler_name(const std::string& scheme) {
    // Capitals and slashes fail as well: "web+app" passes, while "Mailto" and "text/html" answer
    // null without a lookup.
    if (scheme.empty() || scheme.size() > 32 ||
        !std::all_of(scheme.begin(), scheme.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
                   c == '.';
        })) {
        return nullptr;
    }
    GAppInfo* handler = g_app_info_get_default_for_uri_scheme(scheme.c_str());
    if (!handler) {
        return nullptr;
    }
    const char* name = g_app_info_get_display_name(handler);
    // A handler without a display name is answered with the scheme itself, such as "mailto", so
    // null keeps meaning that there is no handler. The name belongs to the handler and is copied
    // before the unref.
    Json answer = name && *name ? Json(std::string(name)) : Json(std::string(scheme));
    g_object_unref(handler);
    return answer;
}

}  // namespace

void GtkShell::bridge_message(ChromeView& view, const std::string& text,
                              std::function<void(std::string)> reply) {
    // The object test comes before the key tests, so an array or a bare number is answered as
    // malformed. After this check both strings can be read without testing them again.
    auto message = parse_json(text, 64);
    if (!message || !message->is_object() || !(*message)["kind"].is_string() ||
        !(*message)["name"].is_string()) {
        reply(error_text("malformed request"));
        return;
    }
    const std::string kind = (*message)["kind"].get<std::string>();
    std::string name = (*message)["name"].get<std::string>();
    // Missing arguments become an empty object, so commands and services receive the same thing
    // for an omitted "args" as for {}.
    Json args = message->contains("args") ? (*message)["args"] : Json::object();

    if (kind == "ready") {
        view.page_ready();
        reply(ok_text(nullptr));
    } else if (kind == "invoke") {
        // The caller's label comes from the view that delivered the message, not from the message
        // text, so a page cannot name another view as the sender.
        m_bridge.submit(CommandRequest{std::move(name), std::move(args), view.label()},
                        make_command_reply(answer_on_main(std::move(reply))));
    } else if (kind == "shell") {
        handle_shell_request(view, name, args, answer_on_main(std::move(reply)));
    } else {
        reply(error_text("unknown request kind " + kind));
    }
}

void GtkShell::handle_shell_request(ChromeView& view, const std::string& name, const Json& args,
                                    std::function<void(Result<Json>)> reply) {
    // Each declared service and what the shell does for it, in the order of the declarations;
    // the arguments arrive converted by the wire types the declarations name.
    struct Caller {
        GtkShell& shell;
        const std::string& label;
        WindowHost* host;
    };
    using namespace protocol::services;
    using protocol::implement;
    using protocol::ServiceReply;
    // Static, so the table is built on the first request and shared by later ones. The handlers
    // therefore capture nothing and reach the shell and the window through the caller.
    static const auto table = protocol::service_table<Caller>(
        implement<kWindowSetTitle>([](Caller& caller, std::string title) -> Result<Json> {
            caller.shell.set_window_title(caller.label, title);
            return Json(nullptr);
        }),
        implement<kWindowClose>([](Caller& caller) -> Result<Json> {
            caller.shell.close_window(caller.label);
            return Json(nullptr);
        }),
        implement<kWindowMinimize>([](Caller& caller) -> Result<Json> {
            if (caller.host) {
                gtk_window_iconify(caller.host->window());
            }
            return Json(nullptr);
        }),
        implement<kWindowToggleMaximize>([](Caller& caller) -> Result<Json> {
            // A missing window is no error here or in the other window services that use the host:
            // they do nothing and answer null.
            if (GtkWindow* window = caller.host ? caller.host->window() : nullptr) {
                if (gtk_window_is_maximized(window)) {
                    gtk_window_unmaximize(window);
                } else {
                    gtk_window_maximize(window);
                }
            }
            return Json(nullptr);
        }),
        implement<kWindowStartDrag>([](Caller& caller) -> Result<Json> {
            if (caller.host) {
                GtkWindow* window = caller.host->window();
                auto position = caller.shell.cursor_position();
                // The cursor position is divided by the window's scale factor to get the units GTK
                // drags in: x = 1500 at scale 2 becomes 750. The 1 passed below is the primary
                // mouse button, whose release ends the move.
                const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
                if (position) {
                    gtk_window_begin_move_drag(window, 1, static_cast<int>(position->x / scale),
                                               static_cast<int>(position->y / scale),
                                               GDK_CURRENT_TIME);
                }
            }
            return Json(nullptr);
        }),
        implement<kAppInfo>([](Caller& caller) -> Result<Json> {
            const ApplicationSetup& setup = caller.shell.m_setup;
            Json info = Json::object();
            info["name"] = setup.display_name;
            info["version"] = setup.version;
            info["identifier"] = setup.app_id;
            return info;
        }),
        implement<kAppDefaultHandler>([](Caller&, std::string scheme) -> Result<Json> {
            return default_handler_name(scheme);
        }),
        implement<kAppCopyText>([](Caller&, std::string text) -> Result<Json> {
            GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
            // The length is given in bytes, so the text may be multi-byte UTF-8 and is not
            // measured up to a terminator.
            gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
            return Json(nullptr);
        }),
        implement<kUpdaterCheck>([](Caller& caller, ServiceReply answer) {
            auto updater = caller.shell.m_setup.updater;
            if (!updater) {
                answer(Json(nullptr));
                return;
            }
            // The check runs in a spawned task and answers from there, so the dispatch returns
            // first. The task owns the reply and its own copy of the updater, and does not touch
            // the caller, which is gone by then.
            caller.shell.spawn([updater, answer = std::move(answer)] { answer(updater->check()); });
        }),
        implement<kUpdaterDownloadAndInstall>([](Caller& caller, ServiceReply answer) {
            auto updater = caller.shell.m_setup.updater;
            if (!updater) {
                // Unlike the check, which answers null without an updater, an install has nothing
                // to do its work with and so fails.
                answer(Error{"no update is available"});
                return;
            }
            caller.shell.spawn([updater, answer = std::move(answer)] {
                auto installed = updater->download_and_install();
                // Success carries no value to the page, just null; the updater's error message is
                // passed on unchanged.
                answer(installed ? Result<Json>(Json(nullptr))
                                 : Result<Json>(Error{installed.error()}));
            });
        }),
        implement<kProcessExit>([](Caller& caller, ServiceReply answer) {
            // Answered before quitting, so the reply is already queued for the main thread when
            // the shutdown begins.
            answer(Json(nullptr));
            caller.shell.quit();
        }),
        implement<kProcessRelaunch>([](Caller& caller, ServiceReply answer) {
            answer(Json(nullptr));
            // Set before quit, so the flag already holds when the shutdown starts.
            caller.shell.m_relaunch = true;
            caller.shell.quit();
        }));
    Caller caller{*this, view.label(), find_window(view.label())};
    table.dispatch(caller, name, args, std::move(reply));
}

}  // namespace vessaro::shell
