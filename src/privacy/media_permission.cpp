/*
 * Turns a page's camera or microphone request into a dialog and carries the answer back. An
 * observer passes requests to request(), which refuses at once or marks the tab's navigation
 * generation as asking and shows the prompt; answered() later clears the mark, notes a refusal and
 * answers the page. A load that starts or fails dismisses an open dialog. One mutex guards the
 * per-tab entries and is released before any prompt or answer call.
 */
#include "privacy/media_permission.h"

#include "base/labels.h"
#include "base/url.h"
#include "tabs/tab_observer.h"

namespace vessaro::privacy {

namespace {

class MediaObserver final : public tabs::TabObserver {
public:
    explicit MediaObserver(MediaPermissions& media) : m_media(media) {}

    void tab_created(const std::shared_ptr<tabs::TabState>&) override {}
    void load_started(const std::shared_ptr<tabs::TabState>& tab, const std::string&) override {
        m_media.navigation_started(*tab);
    }
    void load_committed(const std::shared_ptr<tabs::TabState>&, const std::string&) override {}
    void load_finished(const std::shared_ptr<tabs::TabState>&, const std::string&) override {}
    void load_failed(const std::shared_ptr<tabs::TabState>& tab, const std::string&,
                     const std::string&) override {
        m_media.navigation_started(*tab);
    }
    bool media_requested(const std::shared_ptr<tabs::TabState>& tab,
                         const shell::MediaRequest& request,
                         const shell::MediaAnswer& answer) override {
        m_media.request(tab, request, answer);
        return true;
    }

private:
    // A plain reference, so the MediaPermissions must outlive every call the observer receives.
    MediaPermissions& m_media;
};

}  // namespace

std::string media_prompt_question(std::string_view origin, const shell::MediaRequest& request) {
    const std::string_view devices = request.audio && request.video ? "camera and microphone"
                                     : request.video                ? "camera"
                                                                    : "microphone";
    std::string question = "Allow ";
    question += origin;
    question += " to use your ";
    question += devices;
    question += "?";
    return question;
}

MediaPermissions::MediaPermissions(tabs::Tabs& observed) : m_shell(observed.shell) {
    observed.observers.subscribe(std::make_shared<MediaObserver>(*this));
}

void MediaPermissions::request(const std::shared_ptr<tabs::TabState>& tab,
                               const shell::MediaRequest& request, shell::MediaAnswer answer) {
    if (!request.audio && !request.video) {
        answer(false);
        return;
    }
    // Read once, so that the committed URL, the marks and the later answer all concern the same
    // navigation even if the tab moves on meanwhile.
    const uint64_t generation = tab->generation.load();
    // The origin of the document that asks, as the shell recorded it at its commit; while a
    // load is under way no document of this navigation has committed, and the page that asks
    // may be on its way out.
    const auto committed = tab->committed_url(generation);
    const auto url = committed ? Url::parse(*committed) : std::nullopt;
    // A missing commit, a URL that does not parse and an opaque origin all end as "null" and are
    // refused without a dialog.
    const std::string origin = url ? url->origin() : "null";
    if (origin == "null" || origin.size() > kMaxPromptOrigin) {
        answer(false);
        return;
    }
    bool ask = false;
    {
        std::lock_guard lock(m_mutex);
        // Nothing else removes entries, so the map would otherwise grow with each closed tab that
        // had asked.
        forget_closed_tabs();
        TabEntry& entry = m_tabs[tab->id()];
        // A freshly inserted entry holds an empty weak_ptr, whose lock() gives null and so also
        // differs from `tab`.
        if (entry.tab.lock() != tab) {
            // A new tab, or a new one under the id of a closed one.
            entry = TabEntry{tab, std::nullopt, std::nullopt};
        }
        // An open dialog blocks whatever its generation; a refusal blocks only its own. Refused at
        // 7, a request at 7 is turned down and one at 8 asks again, so navigation need not reset
        // the mark.
        ask = !entry.asking && entry.refused != generation;
        if (ask) {
            // Set under the same lock as the check, so two requests cannot both open a dialog.
            entry.asking = generation;
        }
    }
    if (!ask) {
        answer(false);
        return;
    }
    shell::PermissionPrompt prompt{media_prompt_question(origin, request),
                                   std::string(kMediaPromptDetail), std::string(kMediaRefuseLabel),
                                   std::string(kMediaAllowLabel)};
    m_shell.windows.show_prompt(labels::tab_label(tab->id()), std::move(prompt),
                                [this, tab, generation, answer](bool allowed) {
                                    answered(tab, generation, allowed, answer);
                                });
}

void MediaPermissions::answered(const std::shared_ptr<tabs::TabState>& tab, uint64_t generation,
                                bool allowed, const shell::MediaAnswer& answer) {
    // An answer given for a document that has since been left counts as a refusal.
    const bool current = tab->generation.load() == generation;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_tabs.find(tab->id());
        if (found != m_tabs.end() && found->second.tab.lock() == tab) {
            if (found->second.asking == generation) {
                found->second.asking.reset();
            }
            // A refusal that comes after the tab moved on is not stored, as it could overwrite the
            // mark of a newer document.
            if (!allowed && current) {
                found->second.refused = generation;
            }
        }
    }
    answer(allowed && current);
}

void MediaPermissions::navigation_started(const tabs::TabState& tab) {
    {
        std::lock_guard lock(m_mutex);
        auto found = m_tabs.find(tab.id());
        if (found == m_tabs.end() || !found->second.asking) {
            return;
        }
    }
    // The mutex is free here because a dismissal that ran the prompt's callback at once would
    // enter answered() and lock it again. That call also clears `asking`.
    m_shell.windows.dismiss_prompts(labels::tab_label(tab.id()));
}

void MediaPermissions::forget_closed_tabs() {
    std::erase_if(m_tabs, [](const auto& entry) { return entry.second.tab.expired(); });
}

}  // namespace vessaro::privacy
