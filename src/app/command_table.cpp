// The native command table: every command the chrome can call, declared once. Each line gives
// the name, the declared type of the result, the handler and the argument keys with their
// wire types in the order they are read. A command is listed here once its handler exists.

#include "app/app_commands.h"
#include "app/command.h"
#include "page/page_dismiss.h"
#include "page/sign_in_requests.h"
#include "privacy/content_blocking.h"
#include "privacy/site_data.h"
#include "protocol/records.h"
#include "protocol/types.h"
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
    namespace result = protocol::result;
    namespace records = protocol::records;
    namespace app = commands;
    namespace win = windows;
    // One line per command: its name, its result type, its handler and its arguments in order.
    // clang-format off
    static const std::vector<CommandSpec> table = {
        // Tabs.
        command("create_tab", result::null, tabs::create_tab, arg<Text>("chrome"), arg<Text>("id"), arg<Text>("url"), arg<Bounds>("bounds"), arg<Flag>("incognito")),
        command("navigate_tab", result::null, tabs::navigate_tab, arg<Text>("id"), arg<Text>("url")),
        command("go_back", result::null, tabs::go_back, arg<Text>("id")),
        command("go_forward", result::null, tabs::go_forward, arg<Text>("id")),
        command("reload_tab", result::null, tabs::reload_tab, arg<Text>("id"), arg<Flag>("hard")),
        command("zoom_tab", result::null, tabs::zoom_tab, arg<Text>("id"), arg<Text>("change")),
        command("focus_tab", result::null, tabs::focus_tab, arg<Text>("id")),
        command("open_devtools", result::null, tabs::open_devtools, arg<Text>("id")),
        command("show_tab", result::null, tabs::show_tab, arg<Text>("id"), arg<TextList>("ids"), arg<Bounds>("bounds")),
        command("set_content_bounds", result::null, tabs::set_content_bounds, arg<Text>("activeId"), arg<Bounds>("bounds")),
        command("close_tab", result::null, tabs::close_tab, arg<Text>("id")),
        command("arm_page_dismiss", result::null, page::arm_page_dismiss, arg<Text>("id")),
        command("disarm_page_dismiss", result::null, page::disarm_page_dismiss),
        // Sign-in with Google in the sign-in window; the result comes as "shell://oauth-result".
        command("shell_oauth", result::null, page::shell_oauth, arg<Text>("owner"), arg<Text>("authUrl"), arg<Text>("scheme")),
        // Browser windows, tab drops and the tab menu.
        command("open_window", result::null, win::open_window, arg<Text>("url"), arg<OptionalText>("title")),
        command("open_incognito_window", result::null, win::open_incognito_window),
        command("list_other_windows", result::list_of(records::kWindowInfo), win::list_other_windows, arg<Text>("current")),
        command("resolve_tab_drop", result::record_or_null(records::kTabDropTarget), win::resolve_tab_drop, arg<Text>("sourceLabel"), arg<CursorScreen>("cursorScreen")),
        command("reattach_tab", result::null, win::reattach_tab, arg<Text>("targetLabel"), arg<Text>("url"), arg<OptionalText>("title")),
        command("popup_tab_menu", result::null, win::popup_tab_menu, arg<Text>("chrome"), arg<CtxMenuItems>("items")),
        // Overlay panels.
        command("show_omnibox_overlay", result::null, win::show_omnibox_overlay, arg<Text>("owner"), arg<Number>("x"), arg<Number>("y"), arg<Number>("width"), arg<Number>("height")),
        command("resize_omnibox_overlay", result::null, win::resize_omnibox_overlay, arg<Text>("owner"), arg<Number>("width"), arg<Number>("height")),
        command("hide_omnibox_overlay", result::null, win::hide_omnibox_overlay, arg<Text>("owner")),
        command("omnibox_render", result::null, win::omnibox_render, arg<Text>("owner"), arg<Any>("payload")),
        command("omnibox_pick", result::null, win::omnibox_pick, arg<Text>("owner"), arg<Index>("index")),
        command("show_menu_overlay", result::null, win::show_menu_overlay, arg<Text>("owner"), arg<Number>("x"), arg<Number>("y"), arg<Number>("width"), arg<Number>("height")),
        command("hide_menu_overlay", result::null, win::hide_menu_overlay, arg<Text>("owner")),
        command("menu_render", result::null, win::menu_render, arg<Text>("owner"), arg<Any>("payload")),
        command("menu_pick", result::null, win::menu_pick, arg<Text>("owner"), arg<Index>("index")),
        command("show_tool_overlay", result::null, win::show_tool_overlay, arg<Text>("tool"), arg<Text>("owner"), arg<Number>("x"), arg<Number>("y"), arg<Number>("width"), arg<Number>("height"), arg<Flag>("focusable"), arg<OptionalAny>("data")),
        command("resize_tool_overlay", result::null, win::resize_tool_overlay, arg<Text>("tool"), arg<Text>("owner"), arg<Number>("x"), arg<Number>("y"), arg<Number>("width"), arg<Number>("height")),
        command("hide_tool_overlay", result::null, win::hide_tool_overlay, arg<Text>("tool"), arg<Text>("owner")),
        command("tool_emit", result::null, win::tool_emit, arg<Text>("owner"), arg<Text>("event"), arg<Any>("payload")),
        // Page commands and per-tab settings.
        command("find_in_tab", result::null, tabs::find_in_tab, arg<Text>("tabId"), arg<Text>("query"), arg<Flag>("forward"), arg<Flag>("matchCase")),
        command("print_tab", result::null, tabs::print_tab, arg<Text>("tabId")),
        command("open_external", result::null, tabs::open_external_command, arg<Text>("url")),
        command("set_tab_session", result::null, tabs::set_tab_session, arg<Text>("id"), arg<OptionalText>("token")),
        command("preconnect", result::null, tabs::preconnect, arg<Text>("url")),
        command("set_overscroll_color", result::null, tabs::set_overscroll_color, arg<Text>("chrome"), arg<Text>("color"), arg<TextList>("ids")),
        // Content blocking and site data.
        command("set_blocking_enabled", result::null, privacy::set_blocking_enabled, arg<Text>("id"), arg<Text>("origin"), arg<Flag>("enabled")),
        command("get_blocking_enabled", result::flag, privacy::get_blocking_enabled, arg<Text>("origin")),
        command("set_blocking_disabled_origins", result::null, privacy::set_blocking_disabled_origins, arg<TextList>("origins")),
        command("clear_site_data", result::null, privacy::clear_site_data, arg<Text>("host"), arg<OptionalText>("tabId")),
        async_command("wipe_web_data", result::null, privacy::wipe_web_data),
        // Journal and store.
        command("telemetry_record", result::null, app::telemetry_record, arg<Text>("kind"), arg<Any>("data")),
        command("telemetry_peek", result::text_list, app::telemetry_peek, arg<Count>("limit")),
        command("telemetry_ack", result::null, app::telemetry_ack, arg<IdList>("ids")),
        command("store_get", result::text_or_null, app::store_get, arg<Text>("key")),
        command("store_set", result::null, app::store_set, arg<Text>("key"), arg<Text>("value")),
    };
    // clang-format on
    return table;
}

}  // namespace vessaro::app
