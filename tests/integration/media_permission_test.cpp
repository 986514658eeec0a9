// The camera and microphone prompt against the running browser, with the engine's stand-in
// devices (by configuration): the dialog a page's request opens, what it says, and what the
// page gets for each answer. One test presses the real button with the pointer; the others
// answer through the dialog's own response, as its buttons do.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <optional>
#include <string>

#include "base/config.h"
#include "shell/native_web_view.h"
#include "support/browser_harness.h"
#include "support/desktop_input.h"
#include "support/loopback_server.h"
#include "support/tab_driving.h"

namespace vessaro::test {
namespace {

LoopbackServer& server() {
    static LoopbackServer instance;
    return instance;
}

// The page asks with `constraints` and keeps what it got: the kinds of the tracks, or the
// error's name.
const char* const kCameraPage = R"(<!doctype html><title>Camera</title>
    <h1 style="font: 28px sans-serif; margin: 40px">Team call</h1><script>
    window.ask = (constraints) => {
        window.result = null;
        navigator.mediaDevices.getUserMedia(constraints).then((stream) => {
            const kinds = stream.getTracks().map((t) => t.kind).sort().join(',');
            stream.getTracks().forEach((t) => t.stop());
            window.result = 'tracks:' + kinds;
        }, (error) => { window.result = 'error:' + error.name; });
    };
    </script>)";

// What a dialog shows.
struct DialogSeen {
    std::string question;
    std::string detail;
    std::string refuse;
    std::string allow;
    bool refuse_is_default = false;
    bool modal = false;
    bool over_main = false;
    // Shown on screen, where the window manager placed it: GTK has mapped it and the X server
    // has said so, which it does only after the window manager has framed and placed it.
    bool mapped = false;
    // The allowing button's middle on screen.
    int allow_x = 0;
    int allow_y = 0;
};

// Runs `work` on the main thread with the main window's chrome web view, and waits for it.
void on_main(std::function<void(WebKitWebView*)> work) {
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    shell::with_native_web_view(application(), "main",
                                [work = std::move(work), done](WebKitWebView* chrome) {
                                    work(chrome);
                                    done->set_value();
                                });
    finished.wait_for(15s);
}

GtkWidget* open_dialog() {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* entry = windows; entry; entry = entry->next) {
        if (GTK_IS_MESSAGE_DIALOG(entry->data) && gtk_widget_get_visible(GTK_WIDGET(entry->data))) {
            found = GTK_WIDGET(entry->data);
        }
    }
    g_list_free(windows);
    return found;
}

std::string text_property(GtkWidget* dialog, const char* name) {
    gchar* text = nullptr;
    g_object_get(dialog, name, &text, nullptr);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

std::optional<DialogSeen> dialog() {
    std::optional<DialogSeen> seen;
    on_main([&](WebKitWebView* chrome) {
        GtkWidget* widget = open_dialog();
        if (!widget) {
            return;
        }
        GtkDialog* dialog = GTK_DIALOG(widget);
        GtkWidget* refuse = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_REJECT);
        GtkWidget* allow = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_ACCEPT);
        if (!refuse || !allow) {
            return;
        }
        DialogSeen d;
        d.question = text_property(widget, "text");
        d.detail = text_property(widget, "secondary-text");
        d.refuse = gtk_button_get_label(GTK_BUTTON(refuse));
        d.allow = gtk_button_get_label(GTK_BUTTON(allow));
        d.refuse_is_default = gtk_widget_has_default(refuse);
        d.modal = gtk_window_get_modal(GTK_WINDOW(widget));
        GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(widget));
        d.over_main = parent && GTK_WIDGET(parent) == gtk_widget_get_toplevel(GTK_WIDGET(chrome));
        d.mapped =
            gtk_widget_get_mapped(widget) && gtk_widget_get_mapped(allow) &&
            (gdk_window_get_state(gtk_widget_get_window(widget)) & GDK_WINDOW_STATE_WITHDRAWN) == 0;
        int x = 0, y = 0;
        GtkAllocation area;
        gtk_widget_get_allocation(allow, &area);
        gdk_window_get_origin(gtk_widget_get_window(allow), &x, &y);
        d.allow_x = x + area.x + area.width / 2;
        d.allow_y = y + area.y + area.height / 2;
        seen = d;
    });
    return seen;
}

bool dialog_shown() {
    return wait_until([] { return dialog().has_value(); });
}

bool no_dialog() {
    return wait_until([] { return !dialog().has_value(); });
}

// Answers the open dialog as its buttons do.
void respond(bool allow) {
    on_main([allow](WebKitWebView*) {
        if (GtkWidget* widget = open_dialog()) {
            gtk_dialog_response(GTK_DIALOG(widget),
                                allow ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_REJECT);
        }
    });
}

bool result_is(const std::string& id, const std::string& expected,
               std::chrono::milliseconds timeout = 15s) {
    return page_is(id, "window.result", expected, timeout);
}

// The dialog once it is on screen and its allowing button has stayed in one place for a
// while: a window manager may still move a window it has just framed.
std::optional<DialogSeen> settled_dialog() {
    std::optional<DialogSeen> seen;
    auto since = std::chrono::steady_clock::now();
    const bool settled = wait_until([&] {
        auto now = dialog();
        if (!now || !now->mapped) {
            seen.reset();
            return false;
        }
        if (!seen || seen->allow_x != now->allow_x || seen->allow_y != now->allow_y) {
            seen = now;
            since = std::chrono::steady_clock::now();
            return false;
        }
        return std::chrono::steady_clock::now() - since >= 250ms;
    });
    return settled ? seen : std::nullopt;
}

std::string origin() {
    return server().url("");
}

class MediaPermission : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server().set_html("/camera", kCameraPage);
        collect_events("main");
    }

    // A tab on a fresh document of the camera page.
    void open(const std::string& id, const std::string& query = "") {
        ASSERT_TRUE(create_tab(id, server().url("/camera" + query)));
        ASSERT_TRUE(loaded(id, "/camera"));
    }
};

TEST_F(MediaPermission, TheDialogNamesTheOriginAndTheDevicesAndAllowGivesTracks) {
    struct Case {
        const char* constraints;
        const char* devices;
        const char* tracks;
    };
    const Case cases[] = {
        {"{video: true}", "camera", "tracks:video"},
        {"{audio: true}", "microphone", "tracks:audio"},
        {"{audio: true, video: true}", "camera and microphone", "tracks:audio,video"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.constraints);
        const std::string id = "allow" + std::to_string(++number);
        open(id);
        in_tab(id, std::string("window.ask(") + c.constraints + "); 0");
        ASSERT_TRUE(dialog_shown());
        const auto seen = dialog();
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->question, "Allow " + origin() + " to use your " + c.devices + "?");
        EXPECT_EQ(seen->detail, "The page keeps access until you leave it.");
        EXPECT_EQ(seen->refuse, "Don't Allow");
        EXPECT_EQ(seen->allow, "Allow");
        EXPECT_TRUE(seen->refuse_is_default);
        EXPECT_TRUE(seen->modal);
        EXPECT_TRUE(seen->over_main);
        // The page waits for the user.
        EXPECT_EQ(in_tab(id, "window.result"), Json(nullptr));
        respond(true);
        EXPECT_TRUE(result_is(id, c.tracks));
        EXPECT_TRUE(no_dialog());
        close(id);
    }
}

TEST_F(MediaPermission, DontAllowRefusesAndHoldsForTheRestOfTheDocument) {
    open("deny");
    in_tab("deny", "window.ask({video: true}); 0");
    ASSERT_TRUE(dialog_shown());
    respond(false);
    EXPECT_TRUE(result_is("deny", "error:NotAllowedError"));
    // The page asks on and on: refused at once, without a dialog.
    in_tab("deny",
           "window.refused = 0; for (let i = 0; i < 50; i++) navigator.mediaDevices"
           ".getUserMedia({audio: true}).catch((e) => { if (e.name === 'NotAllowedError') "
           "window.refused++; }); 0");
    EXPECT_TRUE(page_is("deny", "window.refused", 50));
    EXPECT_FALSE(dialog());
    // A new document may ask again.
    ASSERT_TRUE(invoke_from("main", "reload_tab", {{"id", "deny"}, {"hard", false}}));
    ASSERT_TRUE(page_is("deny", "typeof window.result", "undefined"));
    ASSERT_TRUE(loaded("deny", "/camera"));
    in_tab("deny", "window.ask({video: true}); 0");
    EXPECT_TRUE(dialog_shown());
    respond(false);
    close("deny");
}

TEST_F(MediaPermission, ANavigationOrClosingTheTabDismissesTheDialog) {
    open("away");
    in_tab("away", "window.ask({video: true}); 0");
    ASSERT_TRUE(dialog_shown());
    ASSERT_TRUE(invoke_from("main", "navigate_tab",
                            {{"id", "away"}, {"url", server().url("/camera?next")}}));
    EXPECT_TRUE(no_dialog());
    ASSERT_TRUE(page_is("away", "location.search", "?next"));
    ASSERT_TRUE(loaded("away", "/camera"));
    // The next document is asked afresh; closing the tab closes its dialog.
    in_tab("away", "window.ask({audio: true}); 0");
    ASSERT_TRUE(dialog_shown());
    close("away");
    EXPECT_TRUE(no_dialog());
}

TEST_F(MediaPermission, ScreenCaptureIsNotAskedFor) {
    open("screen");
    in_tab(
        "screen",
        "window.result = null; navigator.mediaDevices.getDisplayMedia({video: true}).then("
        "() => { window.result = 'tracks'; }, (e) => { window.result = 'error:' + e.name; }); 0");
    ASSERT_TRUE(wait_until([] { return in_tab("screen", "window.result").is_string(); }));
    EXPECT_NE(in_tab("screen", "window.result"), Json("tracks"));
    EXPECT_FALSE(dialog());
    close("screen");
}

// A new user sees the dialog and clicks Allow with the pointer.
TEST_F(MediaPermission, PressingAllowWithThePointerGivesThePageTheCamera) {
    ASSERT_TRUE(activate_window("main"));
    open("press");
    in_tab("press", "window.ask({video: true}); 0");
    ASSERT_TRUE(dialog_shown());
    std::optional<DialogSeen> seen = settled_dialog();
    ASSERT_TRUE(seen);
    if (const char* dir = std::getenv("VESSARO_SCREENSHOT_DIR")) {
        // The main window with the dialog over it, as the screen shows them.
        auto at = browser().windows.window_inner_position("main");
        auto size = browser().windows.window_inner_size("main");
        ASSERT_TRUE(at && size);
        const std::string crop = std::to_string(static_cast<int>(size->width)) + "x" +
                                 std::to_string(static_cast<int>(size->height)) + "+" +
                                 std::to_string(static_cast<int>(at->x)) + "+" +
                                 std::to_string(static_cast<int>(at->y));
        EXPECT_EQ(std::system(("import -window root -crop " + crop + " '" + std::string(dir) +
                               "/camera-prompt.png' >/dev/null 2>&1")
                                  .c_str()),
                  0);
    }
    click_on_screen({static_cast<double>(seen->allow_x), static_cast<double>(seen->allow_y)});
    if (!result_is("press", "tracks:video", 5s)) {
        // A press the dialog never saw: say where it went and where the button is now, and
        // press once more.
        auto now = dialog();
        std::cerr << "the press at (" << seen->allow_x << ", " << seen->allow_y
                  << ") was lost; the dialog is "
                  << (now ? "still open, its button at (" + std::to_string(now->allow_x) + ", " +
                                std::to_string(now->allow_y) + ")" +
                                (now->mapped ? "" : ", not on screen")
                          : std::string("gone"))
                  << "; pressing again\n";
        seen = settled_dialog();
        ASSERT_TRUE(seen);
        click_on_screen({static_cast<double>(seen->allow_x), static_cast<double>(seen->allow_y)});
    }
    EXPECT_TRUE(result_is("press", "tracks:video"));
    EXPECT_TRUE(no_dialog());
    close("press");
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    // The engine's stand-in camera and microphone: without devices it refuses before asking.
    Config config = vessaro::config();
    config.mock_capture_devices = true;
    set_config(config);
    return test::run_browser_tests(argc, argv);
}
