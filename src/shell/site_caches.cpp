// The removal of sites' caches from the tab web views' website data stores.

#include <memory>

#include "shell/gobject_ptr.h"
#include "shell/gtk_shell.h"
#include "shell/main_thread.h"

namespace vessaro::shell {

namespace {

// The fetch and the removal share this mask, so a matching site loses only these kinds of data;
// its cookies, local storage and databases stay.
constexpr auto kCacheKinds = static_cast<WebKitWebsiteDataTypes>(
    WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS | WEBKIT_WEBSITE_DATA_DOM_CACHE |
    WEBKIT_WEBSITE_DATA_DISK_CACHE | WEBKIT_WEBSITE_DATA_MEMORY_CACHE |
    WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE);

// One removal over several stores: `done` runs when the last store has answered. Every store's
// answer arrives on the main thread.
struct CacheRemoval {
    std::function<bool(std::string_view)> matches;
    std::function<void()> done;
    size_t stores_left = 0;

    // With two stores the count goes 2, 1, 0 and only the second answer runs `done`. The exchange
    // empties `done` before the call, so it cannot run twice; an empty one is skipped.
    void store_done() {
        if (--stores_left == 0 && done) {
            std::exchange(done, nullptr)();
        }
    }
};

// Travels as the user data of one store's fetch and then of its removal. Its reference keeps the
// manager alive between the two calls.
struct StoreStep {
    std::shared_ptr<CacheRemoval> removal;
    GObjectPtr<WebKitWebsiteDataManager> manager;
};

void removed(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<StoreStep> step(static_cast<StoreStep*>(data));
    // A store that cannot remove its records simply counts as done.
    (void)webkit_website_data_manager_remove_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                    nullptr);
    step->removal->store_done();
}

void fetched(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<StoreStep> step(static_cast<StoreStep*>(data));
    // A failed fetch gives a null list, which then takes the path of a store with no matches.
    GList* records = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(source),
                                                              result, nullptr);
    GList* matching = nullptr;
    for (GList* entry = records; entry; entry = entry->next) {
        auto* record = static_cast<WebKitWebsiteData*>(entry->data);
        const char* name = webkit_website_data_get_name(record);
        if (name && *name && step->removal->matches(name)) {
            // Takes a reference of its own, because the whole fetched list is released before the
            // removal starts.
            matching = g_list_prepend(matching, webkit_website_data_ref(record));
        }
    }
    g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
    if (!matching) {
        step->removal->store_done();
        return;
    }
    // Read before the call below: arguments are evaluated in no fixed order, and after `release()`
    // the step pointer is null. From there `removed` owns the step.
    WebKitWebsiteDataManager* manager = step->manager.get();
    webkit_website_data_manager_remove(manager, kCacheKinds, matching, nullptr, removed,
                                       step.release());
    g_list_free_full(matching, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
}

}  // namespace

void GtkShell::remove_site_caches(std::function<bool(std::string_view site)> matches,
                                  std::function<void()> done) {
    MainThread::post([this, matches = std::move(matches), done = std::move(done)]() mutable {
        // Covers the tab stores opened so far and the chrome's own, but no private or sign-in
        // context.
        auto managers = m_contexts->persistent_data_managers();
        auto removal = std::make_shared<CacheRemoval>();
        removal->matches = std::move(matches);
        removal->done = std::move(done);
        // Set in full before the first fetch, so an early answer cannot bring the count to zero.
        removal->stores_left = managers.size();
        if (managers.empty()) {
            // Counting down from zero would wrap around and `done` would never run.
            removal->stores_left = 1;
            removal->store_done();
            return;
        }
        for (WebKitWebsiteDataManager* manager : managers) {
            auto* step =
                new StoreStep{removal, GObjectPtr<WebKitWebsiteDataManager>::retain(manager)};
            webkit_website_data_manager_fetch(manager, kCacheKinds, nullptr, fetched, step);
        }
    });
}

}  // namespace vessaro::shell
