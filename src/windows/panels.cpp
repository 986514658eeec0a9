#include "windows/panels.h"

#include <cmath>
#include <limits>
#include <optional>

#include "base/labels.h"
#include "protocol/events.h"

namespace vessaro::windows {

namespace {

enum class PanelFocus { Leave, Take };

// Omnibox and menu panels are hidden by parking them far off-screen, where window managers do
// not let the windows they manage go (they keep part of each on screen), and a click on them
// must not take the focus from the owner's address field: so no window manager manages them.
// Tool panels may need the keyboard (and its focus events) and are closed rather than parked.
enum class PanelKind { Parkable, Tool };

// Where the owner says the panel goes; nothing when the owner does not exist.
Result<std::optional<ScreenPosition>> place(shell::Shell& shell, const std::string& owner, double x,
                                            double y) {
    if (!shell.windows.has_window(owner)) {
        return std::optional<ScreenPosition>();
    }
    const double scale = shell.windows.window_scale_factor(owner).value_or(1);
    const auto inner = shell.windows.window_inner_position(owner);
    if (!inner) {
        return Error{"cannot read where the content of window " + owner + " is on screen"};
    }
    return std::optional<ScreenPosition>(panel_screen_position(scale, *inner, x, y));
}

shell::Point physical(ScreenPosition position) {
    return {static_cast<double>(position.x), static_cast<double>(position.y)};
}

shell::WindowSpec panel_spec(const std::string& label, const std::string& owner, double width,
                             double height, std::string script, PanelKind kind, PanelFocus focus,
                             ScreenPosition position) {
    shell::WindowSpec spec;
    spec.label = label;
    spec.inner_size = {width, height};
    spec.page = "index.html";
    spec.init_script = std::move(script);
    spec.decorated = false;
    spec.transparent = true;
    spec.shadow = false;
    spec.focus_on_create = focus == PanelFocus::Take;
    spec.visible = true;
    spec.skip_taskbar = true;
    spec.resizable = false;
    spec.managed = kind == PanelKind::Tool;
    spec.attach_to = owner;
    spec.position = physical(position);
    return spec;
}

// Shows a panel: moves and resizes it when it exists, else builds it there.
Result<Json> show_panel(shell::Shell& shell, const std::string& owner, const std::string& label,
                        PanelKind kind, double x, double y, double width, double height,
                        PanelFocus focus, const std::function<std::string()>& script) {
    auto placed = place(shell, owner, x, y);
    if (!placed) {
        return Error{placed.error()};
    }
    if (!*placed) {
        return Json(nullptr);
    }
    const ScreenPosition position = **placed;
    if (shell.windows.has_window(label)) {
        // Exactly these requests: the page keeps running, nothing is reloaded or re-attached.
        shell.windows.set_window_size(label, {width, height}, shell::Unit::Logical);
        shell.windows.set_window_position(label, physical(position), shell::Unit::Physical);
        if (focus == PanelFocus::Take) {
            shell.windows.focus_window(label);
        }
        return Json(nullptr);
    }
    auto created = shell.windows.create_window(
        panel_spec(label, owner, width, height, script(), kind, focus, position));
    if (!created) {
        return Error{created.error()};
    }
    // The window manager may have placed the new window on its own; now that it is shown,
    // put it where it belongs.
    if (shell.windows.has_window(label)) {
        shell.windows.set_window_position(label, physical(position), shell::Unit::Physical);
        if (focus == PanelFocus::Take) {
            shell.windows.focus_window(label);
        }
    }
    return Json(nullptr);
}

Result<Json> park_panel(shell::Shell& shell, const std::string& label) {
    if (shell.windows.has_window(label)) {
        shell.windows.set_window_position(label, kParkedPanelPosition, shell::Unit::Logical);
    }
    return Json(nullptr);
}

Json pick_payload(uint32_t index) {
    return Json{{"index", index}};
}

Json closed_payload(const std::string& tool) {
    return Json{{"tool", tool}};
}

}  // namespace

int32_t to_screen_pixel(double value) {
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    if (std::isnan(value)) {
        return 0;
    }
    // std::round takes halves away from zero; the clamp saturates (infinities included).
    const double rounded = std::round(value);
    if (rounded <= kLow) {
        return std::numeric_limits<int32_t>::min();
    }
    if (rounded >= kHigh) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(rounded);
}

ScreenPosition panel_screen_position(double scale, shell::Point inner, double x, double y) {
    return {to_screen_pixel(x * scale + inner.x), to_screen_pixel(y * scale + inner.y)};
}

std::string omnibox_panel_script(const std::string& owner) {
    return "window.__VESSARO_OMNIBOX_OVERLAY__ = { owner: " + to_json_text(Json(owner)) + " };";
}

std::string menu_panel_script(const std::string& owner) {
    return "window.__VESSARO_MENU_OVERLAY__ = { owner: " + to_json_text(Json(owner)) + " };";
}

std::string tool_panel_script(const std::string& tool, const std::string& owner, const Json& data) {
    Json overlay = Json::object();
    overlay["data"] = data;
    overlay["owner"] = owner;
    overlay["tool"] = tool;
    return "window.__VESSARO_TOOL_OVERLAY__ = " + to_json_text(overlay) + ";";
}

Result<Json> show_omnibox_overlay(shell::Shell& shell, std::string owner, double x, double y,
                                  double width, double height) {
    return show_panel(shell, owner, labels::omnibox_panel_label(owner), PanelKind::Parkable, x, y,
                      width, height, PanelFocus::Leave,
                      [&] { return omnibox_panel_script(owner); });
}

Result<Json> resize_omnibox_overlay(shell::Shell& shell, std::string owner, double width,
                                    double height) {
    const std::string label = labels::omnibox_panel_label(owner);
    if (shell.windows.has_window(label)) {
        shell.windows.set_window_size(label, {width, height}, shell::Unit::Logical);
    }
    return Json(nullptr);
}

Result<Json> hide_omnibox_overlay(shell::Shell& shell, std::string owner) {
    return park_panel(shell, labels::omnibox_panel_label(owner));
}

// A render goes only to the owner's panel, its one listener: browser windows and tool pages
// never listen to it, and the bridge keeps events nobody listens to, so a broadcast would pile
// up in them. Picks go to every chrome page; each window acts on them only while its omnibox
// is there.
Result<Json> omnibox_render(shell::Shell& shell, std::string owner, Json payload) {
    protocol::emit_to(shell.events, labels::omnibox_panel_label(owner),
                      protocol::events::kOmniboxRender, std::move(payload));
    return Json(nullptr);
}

Result<Json> omnibox_pick(shell::Shell& shell, std::string, uint32_t index) {
    protocol::emit_all(shell.events, protocol::events::kOmniboxPick, pick_payload(index));
    return Json(nullptr);
}

Result<Json> show_menu_overlay(shell::Shell& shell, std::string owner, double x, double y,
                               double width, double height) {
    return show_panel(shell, owner, labels::menu_panel_label(owner), PanelKind::Parkable, x, y,
                      width, height, PanelFocus::Leave, [&] { return menu_panel_script(owner); });
}

Result<Json> hide_menu_overlay(shell::Shell& shell, std::string owner) {
    return park_panel(shell, labels::menu_panel_label(owner));
}

Result<Json> menu_render(shell::Shell& shell, std::string owner, Json payload) {
    protocol::emit_to(shell.events, labels::menu_panel_label(owner), protocol::events::kMenuRender,
                      std::move(payload));
    return Json(nullptr);
}

Result<Json> menu_pick(shell::Shell& shell, std::string, uint32_t index) {
    protocol::emit_all(shell.events, protocol::events::kMenuPick, pick_payload(index));
    return Json(nullptr);
}

Result<Json> show_tool_overlay(shell::Shell& shell, std::string tool, std::string owner, double x,
                               double y, double width, double height, bool focusable, Json data) {
    // The focus rule finds the owner by splitting the panel's label at the first "-" after
    // "tool-"; a tool name with a "-" would send its events to the wrong window.
    if (!labels::is_valid_tool_name(tool)) {
        return Error{"show_tool_overlay: tool name \"" + tool +
                     "\" must be non-empty and contain no \"-\""};
    }
    return show_panel(shell, owner, labels::tool_panel_label(tool, owner), PanelKind::Tool, x, y,
                      width, height, focusable ? PanelFocus::Take : PanelFocus::Leave,
                      [&] { return tool_panel_script(tool, owner, data); });
}

Result<Json> resize_tool_overlay(shell::Shell& shell, std::string tool, std::string owner, double x,
                                 double y, double width, double height) {
    auto placed = place(shell, owner, x, y);
    if (!placed) {
        return Error{placed.error()};
    }
    const std::string label = labels::tool_panel_label(tool, owner);
    if (*placed && shell.windows.has_window(label)) {
        shell.windows.set_window_size(label, {width, height}, shell::Unit::Logical);
        shell.windows.set_window_position(label, physical(**placed), shell::Unit::Physical);
    }
    return Json(nullptr);
}

Result<Json> hide_tool_overlay(shell::Shell& shell, std::string tool, std::string owner) {
    const std::string label = labels::tool_panel_label(tool, owner);
    if (shell.windows.has_window(label)) {
        shell.windows.close_window(label);
    }
    // Told even when there was no panel, so the owner's chrome can always reset its state.
    protocol::emit_to(shell.events, owner, protocol::events::kToolClosed, closed_payload(tool));
    return Json(nullptr);
}

Result<Json> tool_emit(shell::Shell& shell, std::string owner, std::string event, Json payload) {
    // A tool panel names its own events; they are not declared with the others.
    protocol::emit_dynamic_to(shell.events, owner, event, std::move(payload));
    return Json(nullptr);
}

void FocusedToolPanels::gained(const std::string& label) {
    std::lock_guard lock(m_mutex);
    m_labels.insert(label);
}

bool FocusedToolPanels::lost(const std::string& label) {
    std::lock_guard lock(m_mutex);
    return m_labels.erase(label) > 0;
}

void tool_panel_focus_changed(WindowManager& windows, const std::string& label, bool focused) {
    if (!labels::is_tool_panel_label(label)) {
        return;
    }
    if (focused) {
        windows.focused_tool_panels.gained(label);
        return;
    }
    if (!windows.focused_tool_panels.lost(label)) {
        return;
    }
    windows.shell.windows.close_window(label);
    if (auto name = labels::split_tool_panel_label(label)) {
        protocol::emit_to(windows.shell.events, name->owner, protocol::events::kToolClosed,
                          closed_payload(name->tool));
    }
}

}  // namespace vessaro::windows
