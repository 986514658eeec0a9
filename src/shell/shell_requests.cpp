// Requests from chrome web views: the bridge's own messages, commands for the browser and the
// shell's built-in window, updater and process operations.

#include "shell/chrome_view.h"
#include "shell/gtk_shell.h"
#include "shell/main_thread.h"
#include "shell/window_host.h"

namespace vessaro::shell {

namespace {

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

std::function<void(Result<Json>)> answer_on_main(std::function<void(std::string)> reply) {
    return [reply = std::move(reply)](Result<Json> result) {
        std::string text = result ? ok_text(*result) : error_text(result.error());
        MainThread::post([reply, text = std::move(text)] { reply(text); });
    };
}

}  // namespace

void GtkShell::bridge_message(ChromeView& view, const std::string& text,
                              std::function<void(std::string)> reply) {
    auto message = parse_json(text, 64);
    if (!message || !message->is_object() || !(*message)["kind"].is_string() ||
        !(*message)["name"].is_string()) {
        reply(error_text("malformed request"));
        return;
    }
    const std::string kind = (*message)["kind"].get<std::string>();
    std::string name = (*message)["name"].get<std::string>();
    Json args = message->contains("args") ? (*message)["args"] : Json::object();

    if (kind == "ready") {
        view.page_ready();
        reply(ok_text(nullptr));
    } else if (kind == "invoke") {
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
    const std::string& label = view.label();
    WindowHost* host = find_window(label);
    if (name == "window.set_title") {
        if (!args.contains("title") || !args["title"].is_string()) {
            reply(Error{"window.set_title: \"title\" must be a string"});
            return;
        }
        set_window_title(label, args["title"].get<std::string>());
        reply(Json(nullptr));
    } else if (name == "window.close") {
        close_window(label);
        reply(Json(nullptr));
    } else if (name == "window.minimize") {
        if (host) {
            gtk_window_iconify(host->window());
        }
        reply(Json(nullptr));
    } else if (name == "window.toggle_maximize") {
        if (host) {
            if (gtk_window_is_maximized(host->window())) {
                gtk_window_unmaximize(host->window());
            } else {
                gtk_window_maximize(host->window());
            }
        }
        reply(Json(nullptr));
    } else if (name == "window.start_drag") {
        if (host) {
            auto position = cursor_position();
            const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(host->window()));
            if (position) {
                gtk_window_begin_move_drag(host->window(), 1, static_cast<int>(position->x / scale),
                                           static_cast<int>(position->y / scale), GDK_CURRENT_TIME);
            }
        }
        reply(Json(nullptr));
    } else if (name == "app.info") {
        Json info = Json::object();
        info["name"] = m_setup.display_name;
        info["version"] = m_setup.version;
        info["identifier"] = m_setup.app_id;
        reply(info);
    } else if (name == "updater.check" || name == "updater.download_and_install") {
        auto updater = m_setup.updater;
        if (!updater) {
            reply(name == "updater.check" ? Result<Json>(Json(nullptr))
                                          : Result<Json>(Error{"no update is available"}));
            return;
        }
        const bool check = name == "updater.check";
        spawn([updater, check, reply = std::move(reply)] {
            if (check) {
                reply(updater->check());
            } else {
                auto installed = updater->download_and_install();
                reply(installed ? Result<Json>(Json(nullptr))
                                : Result<Json>(Error{installed.error()}));
            }
        });
    } else if (name == "process.exit") {
        reply(Json(nullptr));
        quit();
    } else if (name == "process.relaunch") {
        reply(Json(nullptr));
        m_relaunch = true;
        quit();
    } else {
        reply(Error{"unknown shell operation " + name});
    }
}

}  // namespace vessaro::shell
