/*
 * Translates the chrome's tab menu entries into native ones and pops them up over a window that
 * must exist. The command's answer tells only whether the menu was shown, not what was chosen.
 */
#include "windows/tab_menu.h"

namespace vessaro::windows {

std::vector<shell::ContextMenuItem> native_tab_menu(const std::vector<CtxMenuItem>& items) {
    std::vector<shell::ContextMenuItem> menu;
    menu.reserve(items.size());
    for (const CtxMenuItem& item : items) {
        shell::ContextMenuItem entry;
        // A separator wins over the other members: even a checked one keeps the default id, title
        // and state.
        if (item.separator) {
            entry.kind = shell::ContextMenuItem::Kind::Separator;
        } else {
            // An unchecked entry becomes a plain item, so a Check entry is always ticked.
            entry.kind = item.checked ? shell::ContextMenuItem::Kind::Check
                                      : shell::ContextMenuItem::Kind::Item;
            // An id of "close" goes out as "tabctx:close".
            entry.id = std::string(kTabMenuIdPrefix) + item.id;
            entry.title = item.label;
            entry.checked = item.checked;
            entry.enabled = true;
        }
        menu.push_back(std::move(entry));
    }
    return menu;
}

Result<Json> popup_tab_menu(shell::Shell& shell, std::string chrome,
                            std::vector<CtxMenuItem> items) {
    if (!shell.windows.has_window(chrome)) {
        return Error{"window " + chrome + " missing"};
    }
    auto shown = shell.windows.popup_context_menu(chrome, native_tab_menu(items));
    if (!shown) {
        return Error{shown.error()};
    }
    return Json(nullptr);
}

}  // namespace vessaro::windows
