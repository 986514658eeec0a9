#pragma once

// The camera and microphone prompt. A tab's page that asks for the camera, the microphone or
// both gets a dialog, modal to the tab's window, that names the origin of the tab's document
// and the devices; the user's answer goes back to the page. One dialog per tab at a time; a
// refusal holds for the rest of that document, so a page cannot ask again and again; a new
// navigation or closing the tab dismisses the dialog as a refusal. Screen capture and every
// other engine permission keep the engine's own answers (the shell never hands them here).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"
#include "tabs/tabs.h"

namespace vessaro::privacy {

inline constexpr std::string_view kMediaPromptDetail = "The page keeps access until you leave it.";
inline constexpr std::string_view kMediaRefuseLabel = "Don't Allow";
inline constexpr std::string_view kMediaAllowLabel = "Allow";
// The longest origin a prompt names. The dialog shows an origin whole, so one that is longer
// (no host that resolves is) is refused rather than shown cut.
inline constexpr size_t kMaxPromptOrigin = 300;

// "Allow ORIGIN to use your camera?" ("microphone", "camera and microphone").
std::string media_prompt_question(std::string_view origin, const shell::MediaRequest& request);

class MediaPermissions {
public:
    // Subscribes to every tab's page loads and takes their camera and microphone requests.
    explicit MediaPermissions(tabs::Tabs& observed);
    MediaPermissions(const MediaPermissions&) = delete;
    MediaPermissions& operator=(const MediaPermissions&) = delete;

    // A page of `tab` asked; `answer` hears the outcome. Refused at once when the tab has no
    // committed document of its current navigation (a load is under way), when that document's
    // origin is opaque or too long to show, when a dialog is already open for the tab, or when
    // the user refused it for this document already; otherwise the user is asked.
    void request(const std::shared_ptr<tabs::TabState>& tab, const shell::MediaRequest& request,
                 shell::MediaAnswer answer);
    // A navigation started in the tab: its dialog closes as a refusal and the next document may
    // ask again.
    void navigation_started(const tabs::TabState& tab);

private:
    struct TabEntry {
        std::weak_ptr<tabs::TabState> tab;
        // The navigation generation whose document has a dialog open, and the one whose
        // document the user refused.
        std::optional<uint64_t> asking;
        std::optional<uint64_t> refused;
    };
    void answered(const std::shared_ptr<tabs::TabState>& tab, uint64_t generation, bool allowed,
                  const shell::MediaAnswer& answer);
    // Drops the entries of tabs that are gone. Called with the mutex held.
    void forget_closed_tabs();

    shell::Shell m_shell;
    std::mutex m_mutex;
    std::map<std::string, TabEntry> m_tabs;
};

}  // namespace vessaro::privacy
