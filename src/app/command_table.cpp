// The native command table: every command the chrome can call, declared once. Each line gives
// the name, the chrome's type of the result, the handler and the argument keys with their
// wire types in the order they are read. A command is listed here once its handler exists.

#include "app/app_commands.h"
#include "app/command.h"
#include "page/page_dismiss.h"
#include "tabs/navigation_commands.h"
#include "tabs/open_external.h"
#include "tabs/preconnect.h"
#include "tabs/tab_commands.h"
#include "tabs/tab_settings.h"
#include "windows/browser_windows.h"
#include "windows/panels.h"
#include "windows/tab_drop.h"
#include "windows/tab_menu.h"

namespace vessaro::app {

const std::vector<CommandSpec>& command_table() {
    using namespace wire;
    namespace app = commands;
    namespace win = windows;
    // One line per command: its name, its result type, its handler and its arguments in order.
    // clang-format off
    static const std::vector<CommandSpec> table = {
        // Tabs.
        command("create_tab", "null", tabs::create_tab, arg<Text>("chrome"), arg<Text>("id"), arg<Text>("url"), arg<Bounds>("bounds"), arg<Flag>("incognito")),
        command("navigate_tab", "null", tabs::navigate_tab, arg<Text>("id"), arg<Text>("url")),
        command("go_back", "null", tabs::go_back, arg<Text>("id")),
        command("go_forward", "null", tabs::go_forward, arg<Text>("id")),
        command("reload_tab", "null", tabs::reload_tab, arg<Text>("id"), arg<Flag>("hard")),
        command("open_devtools", "null", tabs::open_devtools, arg<Text>("id")),
        command("show_tab", "null", tabs::show_tab, arg<Text>("id"), arg<TextList>("ids"), arg<Bounds>("bounds")),
        command("set_content_bounds", "null", tabs::set_content_bounds, arg<Text>("activeId"), arg<Bounds>("bounds")),
        command("close_tab", "null", tabs::close_tab, arg<Text>("id")),
        command("arm_page_dismiss", "null", page::arm_page_dismiss, arg<Text>("id")),
        command("disarm_page_dismiss", "null", page::disarm_page_dismiss),
        // Browser windows, tab drops and the tab menu.
        command("open_window", "null", win::open_window, arg<Text>("url"), arg<OptionalText>("title")),
        command("open_incognito_window", "null", win::open_incognito_window),
        command("list_other_windows", "WindowInfo[]", win::list_other_windows, arg<Text>("current")),
        command("resolve_tab_drop", "TabDropTarget | null", win::resolve_tab_drop, arg<Text>("sourceLabel"), arg<CursorScreen>("cursorScreen")),
        command("reattach_tab", "null", win::reattach_tab, arg<Text>("targetLabel"), arg<Text>("url"), arg<OptionalText>("title")),
        command("popup_tab_menu", "null", win::popup_tab_menu, arg<Text>("chrome"), arg<CtxMenuItems>("items")),
        // Overlay panels.
        command("show_omnibox_overlay", "null", win::show_omnibox_overlay, arg<Text>("owner"), arg<Number>("x"), arg<Number>("y"), arg<Number>("width"), arg<Number>("height")),
        command("resize_omnibox_overlay", "null", win::resize_omnibox_overlay, arg<Text>("owner"), arg<Number>("width"), arg<Number>("height")),
        command("hide_omnibox_overlay", "null", win::hide_omnibox_overlay, arg<Text>("owner")),
        command("omnibox_render", "null", win::omnibox_render, arg<Text>("owner"), arg<Any>("payload")),
        command("omnibox_pick", "null", win::omnibox_pick, arg<Text>("owner"), arg<Index>("index")),
        command("show_menu_overlay", "null", win::show_menu_overlay, arg<Text>("owner"), arg<Number>("x"), arg<Number>("y"), arg<Number>("width"), arg<Number>("height")),
        command("hide_menu_overlay", "null", win::hide_menu_overlay, arg<Text>("owner")),
        command("menu_render", "null", win::menu_render, arg<Text>("owner"), arg<Any>("payload")),
        command("menu_pick", "null", win::menu_pick, arg<Text>("owner"), arg<Index>("index")),
        command("show_tool_overlay", "null", win::show_tool_overlay, arg<Text>("tool"), arg<Text>("owner"), arg<Number>("x"), arg<Number>("y"), arg<Number>("width"), arg<Number>("height"), arg<Flag>("focusable"), arg<OptionalAny>("data")),
        command("resize_tool_overlay", "null", win::resize_tool_overlay, arg<Text>("tool"), arg<Text>("owner"), arg<Number>("x"), arg<Number>("y"), arg<Number>("width"), arg<Number>("height")),
        command("hide_tool_overlay", "null", win::hide_tool_overlay, arg<Text>("tool"), arg<Text>("owner")),
        command("tool_emit", "null", win::tool_emit, arg<Text>("owner"), arg<Text>("event"), arg<Any>("payload")),
        // Page commands and per-tab settings.
        command("find_in_tab", "null", tabs::find_in_tab, arg<Text>("tabId"), arg<Text>("query"), arg<Flag>("forward"), arg<Flag>("matchCase")),
        command("print_tab", "null", tabs::print_tab, arg<Text>("tabId")),
        command("open_external", "null", tabs::open_external_command, arg<Text>("url")),
        command("set_tab_session", "null", tabs::set_tab_session, arg<Text>("id"), arg<OptionalText>("token")),
        command("preconnect", "null", tabs::preconnect, arg<Text>("url")),
        command("set_overscroll_color", "null", tabs::set_overscroll_color, arg<Text>("chrome"), arg<Text>("color"), arg<TextList>("ids")),
        // Journal and store.
        command("telemetry_record", "null", app::telemetry_record, arg<Text>("kind"), arg<Any>("data")),
        command("telemetry_peek", "string[]", app::telemetry_peek, arg<Count>("limit")),
        command("telemetry_ack", "null", app::telemetry_ack, arg<IdList>("ids")),
        command("store_get", "string | null", app::store_get, arg<Text>("key")),
        command("store_set", "null", app::store_set, arg<Text>("key"), arg<Text>("value")),
    };
    // clang-format on
    return table;
}

}  // namespace vessaro::app
