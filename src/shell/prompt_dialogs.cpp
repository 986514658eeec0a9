/*
 * Asks permission questions in GTK message dialogs and answers each one once. A request is posted
 * to the main thread, where the web view's window is found and the dialog is shown and recorded in
 * the open list. The user's response, a dismissal and the destruction of a dialog then meet in one
 * function, which removes the record before calling back. Whichever comes first therefore decides
 * the answer, and later signals find no record.
 */
#include "shell/prompt_dialogs.h"

#include <algorithm>
#include <vector>

#include "shell/child_view.h"
#include "shell/gtk_shell.h"
#include "shell/main_thread.h"

namespace vessaro::shell {

namespace {

// Long words (a host name has no spaces) break anywhere, so that the end of a long host shows
// instead of running off the dialog.
void wrap_whole(GtkWidget* area) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(area));
    for (GList* child = children; child; child = child->next) {
        if (GTK_IS_LABEL(child->data)) {
            GtkLabel* label = GTK_LABEL(child->data);
            gtk_label_set_line_wrap(label, TRUE);
            gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
            gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_NONE);
            gtk_label_set_max_width_chars(label, 50);
            gtk_label_set_selectable(label, FALSE);
        }
    }
    g_list_free(children);
}

}  // namespace

PromptDialogs::~PromptDialogs() {
    // At shutdown: whoever waited for an answer is gone or going.
    for (const auto& open : m_open) {
        // Destroying a dialog emits "destroy", whose handler would erase from the list being
        // walked here and call back, so the handlers go first.
        g_signal_handlers_disconnect_by_data(open.dialog, this);
        gtk_widget_destroy(open.dialog);
    }
}

void PromptDialogs::show(GtkWindow* parent, const std::string& label,
                         const PermissionPrompt& prompt, std::function<void(bool)> on_answer) {
    // The texts pass through "%s" because GTK takes a printf format here: a question containing
    // "50%" must not be read as one.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", prompt.question.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                             prompt.detail.c_str());
    wrap_whole(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog)));
    GtkWidget* refuse =
        gtk_dialog_add_button(GTK_DIALOG(dialog), prompt.refuse_label.c_str(), GTK_RESPONSE_REJECT);
    gtk_dialog_add_button(GTK_DIALOG(dialog), prompt.allow_label.c_str(), GTK_RESPONSE_ACCEPT);
    // Return, Escape and closing the dialog refuse.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
    gtk_widget_set_can_default(refuse, TRUE);
    gtk_widget_grab_default(refuse);
    gtk_window_set_title(GTK_WINDOW(dialog), "");
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    // Recorded before the signals are connected, because a signal for a dialog without a record is
    // ignored.
    m_open.push_back(Open{label, dialog, std::move(on_answer)});
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), this);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_destroy), this);
    gtk_widget_show_all(dialog);
    gtk_widget_grab_focus(refuse);
}

void PromptDialogs::dismiss(const std::string& label) {
    // Collected first, because finish erases from the list. It compares pointers only, so a dialog
    // that an earlier callback has already closed is skipped without being touched.
    std::vector<GtkWidget*> dialogs;
    for (const auto& open : m_open) {
        if (open.label == label) {
            dialogs.push_back(open.dialog);
        }
    }
    for (GtkWidget* dialog : dialogs) {
        if (finish(dialog, false)) {
            gtk_widget_destroy(dialog);
        }
    }
}

bool PromptDialogs::finish(GtkWidget* dialog, bool allowed) {
    auto found = std::find_if(m_open.begin(), m_open.end(),
                              [&](const Open& open) { return open.dialog == dialog; });
    if (found == m_open.end()) {
        return false;
    }
    // The callback is moved out and the record erased before the call, so the callback may itself
    // show or dismiss prompts.
    auto on_answer = std::move(found->on_answer);
    m_open.erase(found);
    if (on_answer) {
        on_answer(allowed);
    }
    return true;
}

void PromptDialogs::on_response(GtkDialog* dialog, gint response, gpointer self) {
    auto* prompts = static_cast<PromptDialogs*>(self);
    // Anything but the allow button counts as a refusal, including the delete-event response of
    // Escape or the close button. The destroy that follows reaches on_destroy, which finds no
    // record.
    if (prompts->finish(GTK_WIDGET(dialog), response == GTK_RESPONSE_ACCEPT)) {
        gtk_widget_destroy(GTK_WIDGET(dialog));
    }
}

void PromptDialogs::on_destroy(GtkWidget* dialog, gpointer self) {
    // Destroyed with its window, or by anyone else, unanswered: a refusal.
    static_cast<PromptDialogs*>(self)->finish(dialog, false);
}

void GtkShell::show_prompt(const std::string& web_view_label, PermissionPrompt prompt,
                           std::function<void(bool)> on_answer) {
    MainThread::post([this, web_view_label, prompt = std::move(prompt),
                      on_answer = std::move(on_answer)]() mutable {
        ChildView* view = find_child_view(web_view_label);
        GtkWidget* top = view ? gtk_widget_get_toplevel(GTK_WIDGET(view->web_view())) : nullptr;
        // The toplevel of a view that sits in no window is just its topmost widget, hence the type
        // check. Without a visible window the request is refused at once.
        if (!top || !GTK_IS_WINDOW(top) || !gtk_widget_get_visible(top)) {
            on_answer(false);
            return;
        }
        m_prompts.show(GTK_WINDOW(top), web_view_label, prompt, std::move(on_answer));
    });
}

void GtkShell::dismiss_prompts(const std::string& web_view_label) {
    // Posted as show_prompt is, so a dismissal issued after a prompt also runs after it.
    MainThread::post([this, web_view_label] { m_prompts.dismiss(web_view_label); });
}

}  // namespace vessaro::shell
