/*
 * Finds the visible sign-in window by its title among GTK's toplevels, and lets other threads ask
 * whether there is one.
 */
#include "support/sign_in_window.h"

#include <string>

namespace vessaro::test {

GtkWindow* find_sign_in_window() {
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* at = windows; at; at = at->next) {
        GtkWindow* window = GTK_WINDOW(at->data);
        const char* title = gtk_window_get_title(window);
        if (title && std::string(title) == "Sign in" &&
            gtk_widget_get_visible(GTK_WIDGET(window))) {
            found = window;
        }
    }
    g_list_free(windows);
    return found;
}

bool sign_in_open() {
    // Waits for the main thread, so calling this on that thread would block the very work it waits
    // for.
    return on_main<bool>([] { return find_sign_in_window() != nullptr; });
}

}  // namespace vessaro::test
