#pragma once

// The dialogs that ask the user for a permission, each modal to the window of the web view it
// asks for. Main thread only. A dialog never runs a loop of its own: its answer arrives from
// its response, or as a refusal when it is closed, dismissed or destroyed with its window.

#include <gtk/gtk.h>

#include <functional>
#include <list>
#include <string>

#include "shell/windows.h"

namespace vessaro::shell {

class PromptDialogs {
public:
    PromptDialogs() = default;
    PromptDialogs(const PromptDialogs&) = delete;
    PromptDialogs& operator=(const PromptDialogs&) = delete;
    ~PromptDialogs();

    // Shows the dialog for the web view `label` over `parent`, the web view's window.
    void show(GtkWindow* parent, const std::string& label, const PermissionPrompt& prompt,
              std::function<void(bool allowed)> on_answer);
    // Closes every dialog of the web view as refused.
    void dismiss(const std::string& label);

private:
    struct Open {
        std::string label;
        GtkWidget* dialog;
        std::function<void(bool)> on_answer;
    };
    // Takes the dialog out of the open list and answers it once; false when it was not there.
    bool finish(GtkWidget* dialog, bool allowed);
    static void on_response(GtkDialog* dialog, gint response, gpointer self);
    static void on_destroy(GtkWidget* dialog, gpointer self);

    std::list<Open> m_open;
};

}  // namespace vessaro::shell
