/*
 * Sends real mouse and keyboard input to the browser by running xdotool against the X server, and
 * asks GTK for what scripts cannot tell, such as window ids and web view placement. Mouse helpers
 * turn a point in a window into a screen position first, while keys go to whichever window has the
 * focus, so the window must be activated before typing. Since input takes effect some time after
 * it is sent, the helpers that promise a result poll the chrome for it, and some send the input
 * again. GTK objects are touched only inside work passed to the main thread.
 */
#include "support/desktop_input.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>

#include "shell/native_web_view.h"
#include "support/browser_harness.h"
#include "support/chrome_driving.h"

namespace vessaro::test {

namespace {

// Runs `work` with the native web view on the main thread and waits for its answer; nothing
// when no web view has the label (the work is then dropped unrun, which breaks the promise).
template <typename T>
std::optional<T> ask_web_view(const std::string& label,
                              std::function<std::optional<T>(WebKitWebView*)> work) {
    // Shared, so that work which runs after the wait below has given up still has a promise to
    // answer.
    auto answer = std::make_shared<std::promise<std::optional<T>>>();
    auto future = answer->get_future();
    shell::with_native_web_view(
        application(), label,
        [answer, work = std::move(work)](WebKitWebView* view) { answer->set_value(work(view)); });
    if (future.wait_for(5s) != std::future_status::ready) {
        return std::nullopt;
    }
    // A dropped promise also makes the future ready, and get() then throws, which is read as no
    // answer.
    try {
        return future.get();
    } catch (const std::future_error&) {
        return std::nullopt;
    }
}

// The id of the X window that holds the web view, taken from its toplevel widget. There is none
// before the toplevel has a GDK window, or when GDK is not running on X11.
std::optional<unsigned long> window_xid(const std::string& window) {
    return ask_web_view<unsigned long>(
        window, [](WebKitWebView* view) -> std::optional<unsigned long> {
            GdkWindow* top = gtk_widget_get_window(gtk_widget_get_toplevel(GTK_WIDGET(view)));
            if (!top || !GDK_IS_X11_WINDOW(top)) {
                return std::nullopt;
            }
            return gdk_x11_window_get_xid(top);
        });
}

// True only when the command exits with status 0. The arguments pass through the command shell, so
// free text in them has to go through quoted() first.
bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// Wraps text in single quotes for the command shell. A quote inside closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

// The window's origin is already in physical pixels and only the point is scaled. With the origin
// at 100,50 and a scale of 2, the point 10.25,20 gives "121 90", as 120.5 rounds up.
std::optional<std::string> screen_point(const std::string& window, shell::Point point) {
    auto origin = browser().windows.window_inner_position(window);
    const int scale = browser().windows.window_scale_factor(window).value_or(1);
    if (!origin) {
        return std::nullopt;
    }
    return std::to_string(std::lround(origin->x + point.x * scale)) + " " +
           std::to_string(std::lround(origin->y + point.y * scale));
}

}  // namespace

bool activate_window(const std::string& window) {
    auto xid = window_xid(window);
    if (!xid || !xdotool("windowactivate --sync " + std::to_string(*xid))) {
        return false;
    }
    // The window manager's answer is not enough: the shell must have noticed the focus too, since
    // callers check its focused_window() next.
    return wait_until([&] { return browser().windows.focused_window() == window; }, 5s);
}

void press_keys(const std::string& keys) {
    // Modifiers that happen to be held are lifted for the stroke, so they do not change the
    // shortcut.
    xdotool("key --clearmodifiers " + keys);
}

void type_text(const std::string& text) {
    xdotool("type --delay 8 " + quoted(text));
}

bool focus_address_field(const std::string& window) {
    // A failed activation uses up one of the three attempts, so the loop ends even when the window
    // never gets the focus.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (browser().windows.focused_window() != window && !activate_window(window)) {
            continue;
        }
        press_keys("ctrl+l");
        if (wait_until([&] { return address_field_focused_in(window); }, 5s)) {
            return true;
        }
        std::cerr << "Ctrl+L left the address field of " << window
                  << " unfocused (focused: " << browser().windows.focused_window().value_or("none")
                  << ")\n";
    }
    return false;
}

bool new_tab_with_keys(const std::string& window) {
    const auto tabs = [&] {
        return chrome_value("document.querySelectorAll('.tab-strip [role=tab]').length", window);
    };
    const Json before = tabs();
    // An unreadable strip comes back as an error text instead of a number, and without a starting
    // count success could not be recognised.
    if (!before.is_number()) {
        return false;
    }
    // Fixed before the first key press, so every attempt aims for the same count: 2 tabs before
    // means 3 after.
    const Json expected = before.get<int>() + 1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (browser().windows.focused_window() != window && !activate_window(window)) {
            continue;
        }
        press_keys("ctrl+t");
        if (wait_until([&] { return tabs() == expected; }, 5s)) {
            if (wait_until([&] { return address_field_focused_in(window); })) {
                return true;
            }
            std::cerr << "The new tab's address field has no focus (focused: "
                      << browser().windows.focused_window().value_or("none") << ", chrome: "
                      << to_json_text(chrome_value("[document.hasFocus(), "
                                                   "document.activeElement?.className]",
                                                   window))
                      << ")" << last_commands(12) << "\n";
            // No further attempt here: the tab exists already, and another Ctrl+T would add a
            // second one.
            return false;
        }
        std::cerr << "Ctrl+T opened no tab in " << window
                  << " (focused: " << browser().windows.focused_window().value_or("none") << ")\n";
    }
    return false;
}

bool type_address(const std::string& text, const std::string& window) {
    const auto holds = [&] {
        // A missing field yields null, which no text equals, so it counts as not typed yet.
        return chrome_value("document.querySelector('.address-field')?.value ?? null", window) ==
               Json(text);
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Selects what an earlier attempt left, so that typing replaces it instead of adding to
        // it. The first attempt types straight in, so the field should already be focused, and
        // empty or selected.
        if (attempt > 0) {
            press_keys("ctrl+a");
        }
        type_text(text);
        if (wait_until(holds, 5s)) {
            return true;
        }
    }
    return false;
}

void point_in_window(const std::string& window, shell::Point point) {
    if (auto at = screen_point(window, point)) {
        xdotool("mousemove " + *at);
    }
}

void click_in_window(const std::string& window, shell::Point point, int button,
                     const std::string& held) {
    // The X server takes the move before the click, so no wait is needed between them (and
    // "--sync" would wait forever when the pointer is already there).
    if (auto at = screen_point(window, point)) {
        // Everything goes into one xdotool run, so a held key is down only around the click:
        // holding ctrl gives "keydown ctrl click 1 keyup ctrl" after the move.
        const std::string click = "click " + std::to_string(button);
        xdotool("mousemove " + *at + " " +
                (held.empty() ? click : "keydown " + held + " " + click + " keyup " + held));
    }
}

// Takes physical screen pixels, so neither a window's origin nor its scale is applied.
void click_on_screen(shell::Point point) {
    xdotool("mousemove " + std::to_string(std::lround(point.x)) + " " +
            std::to_string(std::lround(point.y)) + " click 1");
}

// Leaves the button down. A drag continues with point_in_window and ends with release_button,
// which lets go wherever the pointer then is.
void press_in_window(const std::string& window, shell::Point point) {
    if (auto at = screen_point(window, point)) {
        xdotool("mousemove " + *at + " mousedown 1");
    }
}

void release_button() {
    xdotool("mouseup 1");
}

void turn_wheel_in_window(const std::string& window, shell::Point point, int notches) {
    // X reports the wheel as buttons 4 (up) and 5 (down), one click per notch.
    if (auto at = screen_point(window, point); at && notches != 0) {
        // The sign picks the direction and the size the number of clicks: -3 sends button 4 three
        // times, which scrolls up.
        xdotool("mousemove " + *at + " click --repeat " + std::to_string(std::abs(notches)) +
                " --delay 20 " + (notches > 0 ? "5" : "4"));
    }
}

// The rectangle is in CSS pixels relative to the web view's viewport. Encoding the selector as
// JSON makes it a valid script string even when it contains quotes.
std::optional<shell::Rect> element_rect(const std::string& label, const std::string& selector) {
    auto rect = eval(label, "(() => { const e = document.querySelector(" + to_json_text(selector) +
                                "); if (!e) return null; const r = e.getBoundingClientRect();"
                                " return [r.x, r.y, r.width, r.height]; })()");
    if (!rect || !rect->is_array() || rect->size() != 4) {
        return std::nullopt;
    }
    return shell::Rect{(*rect)[0].get<double>(), (*rect)[1].get<double>(), (*rect)[2].get<double>(),
                       (*rect)[3].get<double>()};
}

bool click_chrome_element(const std::string& window, const std::string& selector, int button) {
    auto rect = element_rect(window, selector);
    if (!rect) {
        return false;
    }
    // Aims at the middle: an element at x 10 with width 30 is clicked at 25. The chrome's viewport
    // coordinates serve as window coordinates here. A true answer means the element was found, not
    // that the click had an effect.
    click_in_window(window, {rect->x + rect->width / 2, rect->y + rect->height / 2}, button);
    return true;
}

std::optional<shell::Rect> web_view_placement(const std::string& label) {
    // A label without a web view does not count as parked, so this wait ends at once and the query
    // below answers nothing.
    if (!wait_until([&] { return !web_view_parked(label); }, 5s)) {
        return std::nullopt;
    }
    return ask_web_view<shell::Rect>(label, [](WebKitWebView* view) -> std::optional<shell::Rect> {
        GtkWidget* widget = GTK_WIDGET(view);
        GtkWidget* layer = gtk_widget_get_parent(widget);
        // The x and y read below are child properties of GtkFixed, so any other parent has no
        // placement to report.
        if (!GTK_IS_FIXED(layer)) {
            return std::nullopt;
        }
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        gtk_container_child_get(GTK_CONTAINER(layer), widget, "x", &x, "y", &y, nullptr);
        // The size requested for the widget, which can differ from what GTK has allocated so far.
        gtk_widget_get_size_request(widget, &width, &height);
        // GTK places widgets in logical pixels, as the shell was given them.
        return shell::Rect{static_cast<double>(x), static_cast<double>(y),
                           static_cast<double>(width), static_cast<double>(height)};
    });
}

// Parked means that the parent keeps the widget unmapped through its child-visible flag. When no
// answer comes, the result is false.
bool web_view_parked(const std::string& label) {
    return ask_web_view<bool>(label,
                              [](WebKitWebView* view) -> std::optional<bool> {
                                  return !gtk_widget_get_child_visible(GTK_WIDGET(view));
                              })
        .value_or(false);
}

// Saves the window's picture with ImageMagick's import, addressing the window by its X id. False
// when there is no id or the command fails.
bool capture_window(const std::string& window, const std::string& path) {
    auto xid = window_xid(window);
    return xid && std::system(("import -window " + std::to_string(*xid) + " " + quoted(path) +
                               " >/dev/null 2>&1")
                                  .c_str()) == 0;
}

}  // namespace vessaro::test
