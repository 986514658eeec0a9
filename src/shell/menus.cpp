// The application menu bar and pop-up context menus.

#include <algorithm>
#include <vector>

#include "shell/accelerator.h"
#include "shell/gtk_shell.h"
#include "shell/main_thread.h"
#include "shell/window_host.h"

namespace vessaro::shell {

namespace {

// The accelerators of one shortcut. With Shift and a key that is not a letter, the key
// arrives as its shifted symbol ("{" for Shift+"["), which an accelerator naming the unshifted
// key never matches; the shifted symbol is added as it lies on the keyboard's layout.
std::vector<std::string> gtk_accelerators(const std::string& shortcut) {
    const std::string accelerator = gtk_accelerator(shortcut);
    if (accelerator.empty()) {
        return {};
    }
    std::vector<std::string> result{accelerator};
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(accelerator.c_str(), &key, &modifiers);
    // For a key without case, such as a digit or a bracket, GDK answers true to both questions;
    // the answers differ only for a letter.
    const bool letter = gdk_keyval_is_lower(key) != gdk_keyval_is_upper(key);
    if (key == 0 || !(modifiers & GDK_SHIFT_MASK) || letter) {
        return result;
    }
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // On success GDK allocates the keys array, which is why the paths below this point run on to
    // the g_free at the end.
    if (!keymap || !gdk_keymap_get_entries_for_keyval(keymap, key, &keys, &count)) {
        return result;
    }
    for (gint i = 0; i < count; ++i) {
        // Level 0 is what a key gives with no modifier held. An entry at another level means the
        // symbol already needs a modifier on that key, so adding Shift to it says nothing about
        // the shortcut.
        if (keys[i].level != 0) {
            continue;
        }
        guint shifted = 0;
        if (gdk_keymap_translate_keyboard_state(keymap, keys[i].keycode, GDK_SHIFT_MASK,
                                                keys[i].group, &shifted, nullptr, nullptr,
                                                nullptr) &&
            shifted != key) {
            // Shift is spent in producing the symbol, so it is left out of the added accelerator
            // while the other modifiers stay. On a US layout Ctrl+Shift+[ gains Ctrl+{ as a second
            // entry. The first key that gives a different symbol ends the search.
            const auto unshifted = static_cast<GdkModifierType>(modifiers & ~GDK_SHIFT_MASK);
            GCharPtr name(gtk_accelerator_name(shifted, unshifted));
            result.emplace_back(name.get());
            break;
        }
    }
    g_free(keys);
    return result;
}

// Gives the detailed action name, in which the text after "::" is the string target.
// "app.edit::Undo" thus runs the "edit" action with "Undo", which goes on to WebKit as the editing
// command. Own and Separator have no fixed action and give null; install_menu_bar deals with both
// kinds before it calls this, since a std::string must not be made from null.
const char* standard_action(MenuItem::Kind kind) {
    switch (kind) {
        case MenuItem::Kind::About:
            return "app.about";
        case MenuItem::Kind::Quit:
            return "app.quit";
        case MenuItem::Kind::Undo:
            return "app.edit::Undo";
        case MenuItem::Kind::Redo:
            return "app.edit::Redo";
        case MenuItem::Kind::Cut:
            return "app.edit::Cut";
        case MenuItem::Kind::Copy:
            return "app.edit::Copy";
        case MenuItem::Kind::Paste:
            return "app.edit::Paste";
        case MenuItem::Kind::SelectAll:
            return "app.edit::SelectAll";
        case MenuItem::Kind::Minimize:
            return "app.minimize";
        case MenuItem::Kind::Own:
        case MenuItem::Kind::Separator:
            break;
    }
    return nullptr;
}

const char* standard_title(MenuItem::Kind kind) {
    switch (kind) {
        case MenuItem::Kind::About:
            return "About Vessaro";
        case MenuItem::Kind::Quit:
            return "Quit Vessaro";
        case MenuItem::Kind::Undo:
            return "Undo";
        case MenuItem::Kind::Redo:
            return "Redo";
        case MenuItem::Kind::Cut:
            return "Cut";
        case MenuItem::Kind::Copy:
            return "Copy";
        case MenuItem::Kind::Paste:
            return "Paste";
        case MenuItem::Kind::SelectAll:
            return "Select All";
        case MenuItem::Kind::Minimize:
            return "Minimize";
        case MenuItem::Kind::Own:
        case MenuItem::Kind::Separator:
            break;
    }
    return "";
}

// Prefers the window that is active right now. When none is, as while another application has the
// focus, it falls back to the one GTK last saw focused, which can be null, so callers must allow
// for that. The list belongs to the application and is not freed here.
GtkWindow* focused_gtk_window(GtkApplication* app) {
    for (GList* item = gtk_application_get_windows(app); item; item = item->next) {
        if (gtk_window_is_active(GTK_WINDOW(item->data))) {
            return GTK_WINDOW(item->data);
        }
    }
    return gtk_application_get_active_window(app);
}

}  // namespace

// Registers the "app." actions first and then builds the menu model whose entries name them. An
// activated entry finds its handler by that name, so a name given by standard_action has to match
// an entry in this table. Without a build_menu callback the actions still exist, but there is no
// menu bar and no accelerator is set.
void GtkShell::install_menu_bar() {
    static const GActionEntry kEntries[] = {
        {"menu",
         +[](GSimpleAction*, GVariant* parameter, gpointer self) {
             static_cast<GtkShell*>(self)->menu_activated(g_variant_get_string(parameter, nullptr));
         },
         "s",
         nullptr,
         nullptr,
         {}},
        {"quit",
         +[](GSimpleAction*, GVariant*, gpointer self) { static_cast<GtkShell*>(self)->quit(); },
         nullptr,
         nullptr,
         nullptr,
         {}},
        {"about",
         +[](GSimpleAction*, GVariant*, gpointer self) {
             auto* shell = static_cast<GtkShell*>(self);
             gtk_show_about_dialog(focused_gtk_window(shell->m_app), "program-name",
                                   shell->m_setup.display_name.c_str(), "version",
                                   shell->m_setup.version.c_str(), "comments",
                                   shell->m_setup.description.c_str(), nullptr);
         },
         nullptr,
         nullptr,
         nullptr,
         {}},
        {"minimize",
         +[](GSimpleAction*, GVariant*, gpointer self) {
             if (GtkWindow* window = focused_gtk_window(static_cast<GtkShell*>(self)->m_app)) {
                 gtk_window_iconify(window);
             }
         },
         nullptr,
         nullptr,
         nullptr,
         {}},
        {"edit",
         +[](GSimpleAction*, GVariant* parameter, gpointer self) {
             // Editing commands act on whichever web view has the keyboard focus.
             GtkWindow* window = focused_gtk_window(static_cast<GtkShell*>(self)->m_app);
             // The focus widget may also be a plain GTK widget or missing; the command is then
             // dropped without effect.
             GtkWidget* focus = window ? gtk_window_get_focus(window) : nullptr;
             if (focus && WEBKIT_IS_WEB_VIEW(focus)) {
                 webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(focus),
                                                         g_variant_get_string(parameter, nullptr));
             }
         },
         "s",
         nullptr,
         nullptr,
         {}},
    };
    // The handlers receive this as a raw pointer, so the shell has to outlive the actions
    // registered on the application.
    g_action_map_add_action_entries(G_ACTION_MAP(m_app), kEntries, G_N_ELEMENTS(kEntries), this);

    if (!m_setup.build_menu) {
        return;
    }
    GMenu* bar = g_menu_new();
    for (const Submenu& submenu : m_setup.build_menu(m_shell)) {
        GMenu* menu = g_menu_new();
        GMenu* section = g_menu_new();
        for (const MenuItem& item : submenu.items) {
            // GMenu has no separator item; GTK draws a line between sections instead. The items A,
            // separator, B, C become the sections [A] and [B, C], the last of which is appended
            // after the loop. Appending takes its own reference, so the local one is released at
            // once.
            if (item.kind == MenuItem::Kind::Separator) {
                g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
                g_object_unref(section);
                section = g_menu_new();
                continue;
            }
            std::string action;
            std::string title = item.title;
            if (item.kind == MenuItem::Kind::Own) {
                GVariant* target = g_variant_new_string(item.id.c_str());
                // Printing the name, rather than joining strings, quotes an id where needed:
                // "reload" gives app.menu::reload, while "new tab" gives app.menu('new tab').
                // Either form parses back to the same id, which menu_activated then receives.
                GCharPtr detailed(g_action_print_detailed_name("app.menu", target));
                // A new variant starts with a floating reference; sinking it first turns that into
                // a real one, which the unref then releases.
                g_variant_unref(g_variant_ref_sink(target));
                action = detailed.get();
            } else {
                action = standard_action(item.kind);
                title = standard_title(item.kind);
            }
            g_menu_append(section, title.c_str(), action.c_str());
            std::vector<std::string> accelerators = gtk_accelerators(item.accelerator);
            for (const std::string& more : item.more_accelerators) {
                for (std::string& accelerator : gtk_accelerators(more)) {
                    accelerators.push_back(std::move(accelerator));
                }
            }
            // Quit has a fixed shortcut that replaces whatever the item itself asked for.
            if (item.kind == MenuItem::Kind::Quit) {
                accelerators = {"<Primary>q"};
            }
            if (!accelerators.empty()) {
                std::vector<const char*> accels;
                for (const auto& accelerator : accelerators) {
                    accels.push_back(accelerator.c_str());
                }
                // GTK reads the array up to a null pointer. The pointers borrow from accelerators,
                // which must stay unchanged until the call returns. Order matters too: GTK treats
                // the first entry as the primary accelerator, so the item's main shortcut goes in
                // before the additional ones.
                accels.push_back(nullptr);
                gtk_application_set_accels_for_action(m_app, action.c_str(), accels.data());
            }
        }
        g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
        g_object_unref(section);
        g_menu_append_submenu(bar, submenu.title.c_str(), G_MENU_MODEL(menu));
        g_object_unref(menu);
    }
    gtk_application_set_menubar(m_app, G_MENU_MODEL(bar));
    g_object_unref(bar);
}

// Choices from the menu bar and from context menus both end here, told apart only by
// m_menu_window, which is set for the latter.
void GtkShell::menu_activated(const std::string& id) {
    if (m_setup.on_menu_action) {
        m_setup.on_menu_action(m_shell, id);
    }
}

// The handler runs synchronously between the two assignments. Work it posts for later finds
// m_menu_window already reset, so the window has to be read during the call.
void GtkShell::context_menu_activated(const std::string& window, const std::string& id) {
    m_menu_window = window;
    menu_activated(id);
    m_menu_window.reset();
}

// Builds and opens the menu on the main thread and returns once it is up or has been refused,
// without waiting for a choice. The choice arrives later through context_menu_activated. The
// closure can capture by reference because run_sync blocks until it has run or been dropped.
Result<void> GtkShell::popup_context_menu(const std::string& window_label,
                                          std::vector<ContextMenuItem> items) {
    auto shown = MainThread::run_sync([&]() -> Result<void> {
        WindowHost* host = find_window(window_label);
        if (!host) {
            return Error{"no window " + window_label};
        }
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(host->window()));
        // The menu is placed relative to this GdkWindow, which exists only once the widget is
        // realized and is on screen only while mapped.
        if (!gdk_window || !gtk_widget_get_mapped(GTK_WIDGET(host->window()))) {
            return Error{"window " + window_label + " is not shown"};
        }
        GtkWidget* menu = gtk_menu_new();
        for (const ContextMenuItem& item : items) {
            GtkWidget* widget = nullptr;
            if (item.kind == ContextMenuItem::Kind::Separator) {
                widget = gtk_separator_menu_item_new();
            } else {
                if (item.kind == ContextMenuItem::Kind::Check) {
                    widget = gtk_check_menu_item_new_with_label(item.title.c_str());
                    // Set before "activate" is connected below: changing the state of a check item
                    // emits that signal, and a ticked entry would otherwise count as chosen while
                    // the menu is still being built.
                    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
                } else {
                    widget = gtk_menu_item_new_with_label(item.title.c_str());
                }
                // Labels are the chrome's text, not mnemonics.
                gtk_menu_item_set_use_underline(GTK_MENU_ITEM(widget), FALSE);
                gtk_widget_set_sensitive(widget, item.enabled);
                // Choices go to the menu handler.
                struct Choice {
                    GtkShell* shell;
                    std::string window;
                    std::string id;
                };
                // The Choice keeps its own strings because items is gone by the time the user
                // picks an entry. It belongs to the signal connection, whose destroy notifier
                // deletes it, whether or not the entry was ever chosen.
                g_signal_connect_data(
                    widget, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                        auto* choice = static_cast<Choice*>(data);
                        choice->shell->context_menu_activated(choice->window, choice->id);
                    }),
                    new Choice{this, window_label, item.id},
                    +[](gpointer data, GClosure*) { delete static_cast<Choice*>(data); },
                    GConnectFlags{});
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
        }
        gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(host->window()), nullptr);
        // The menu is destroyed once it closes, after the chosen item's activation has run.
        // The idle callback holds a reference, so a menu destroyed earlier is not freed under it.
        g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                             g_idle_add(
                                 +[](gpointer widget) {
                                     gtk_widget_destroy(GTK_WIDGET(widget));
                                     g_object_unref(widget);
                                     return G_SOURCE_REMOVE;
                                 },
                                 g_object_ref(shell));
                         }),
                         nullptr);
        gtk_widget_show_all(menu);

        GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
        int x = 0;
        int y = 0;
        // The position is relative to gdk_window, as the call below expects. With the pointer at
        // 200, 120 the anchor is the single pixel there, and matching the two north-west corners
        // puts the menu's top left corner on it, unless GTK has to move it to fit the screen.
        gdk_window_get_device_position(gdk_window, gdk_seat_get_pointer(seat), &x, &y, nullptr);
        const GdkRectangle at{x, y, 1, 1};
        gtk_menu_popup_at_rect(GTK_MENU(menu), gdk_window, &at, GDK_GRAVITY_NORTH_WEST,
                               GDK_GRAVITY_NORTH_WEST, nullptr);
        // A menu that cannot grab the pointer and keyboard is not shown at all.
        if (!gtk_widget_get_visible(menu)) {
            // A menu that never opened has no close to wait for, so it is destroyed here and not
            // from the idle callback.
            gtk_widget_destroy(menu);
            return Error{"the menu could not take the pointer"};
        }
        return {};
    });
    // The outer optional is empty only when the main loop no longer runs work; a refusal from
    // inside the closure comes through as the inner Result.
    return shown ? std::move(*shown) : Result<void>(Error{"the application has shut down"});
}

}  // namespace vessaro::shell
