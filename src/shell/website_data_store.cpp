// Website data over the engine's data managers: the records of a store's sites, removed per
// site or all at once, always on the main thread.

#include <memory>

#include "shell/gtk_shell.h"
#include "shell/main_thread.h"

namespace vessaro::shell {

namespace {

// The mask serves both the fetch and the removal in remove_site_data, so the two agree on what is
// touched. For Caches it is built from single bits, which leaves cookies, local storage and
// databases out of it.
WebKitWebsiteDataTypes data_types(DataKinds kinds) {
    if (kinds == DataKinds::All) {
        return WEBKIT_WEBSITE_DATA_ALL;
    }
    return static_cast<WebKitWebsiteDataTypes>(
        WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS | WEBKIT_WEBSITE_DATA_DOM_CACHE |
        WEBKIT_WEBSITE_DATA_DISK_CACHE | WEBKIT_WEBSITE_DATA_MEMORY_CACHE |
        WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE);
}

// Null when the lookup gives no context; callers then finish without asking the engine. The
// manager is borrowed from its context, so nobody here unreferences it.
WebKitWebsiteDataManager* data_manager(WebContexts& contexts, const DataStore& store) {
    WebKitWebContext* context =
        store.kind == DataStore::Kind::Tabs ? contexts.tabs(store.id) : contexts.chrome();
    return context ? webkit_web_context_get_website_data_manager(context) : nullptr;
}

// Drops one reference per record along with the list cells, so a record that sits in two lists
// needs a reference for each.
void free_records(GList* records) {
    g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
}

// One removal of a store's matching records, from the fetch to the engine's last answer.
struct SiteRemoval {
    WebKitWebsiteDataTypes types;
    std::function<bool(const std::string&)> matches;
    std::function<void()> done;
};

}  // namespace

void GtkShell::remove_site_data(DataStore store, DataKinds kinds,
                                std::function<bool(const std::string& name)> matches,
                                std::function<void()> done) {
    // Held by a shared pointer because a closure that owns a unique pointer could not be copied.
    // The engine's callbacks get their own heap copy of the job, since a plain C callback carries
    // its state only through one raw pointer.
    auto job = std::make_unique<SiteRemoval>(
        SiteRemoval{data_types(kinds), std::move(matches), std::move(done)});
    MainThread::post([this, store, job = std::shared_ptr<SiteRemoval>(std::move(job))] {
        // Looked up when the posted task runs, not when the method is called, so the contexts are
        // only read on the main thread.
        WebKitWebsiteDataManager* manager = m_contexts ? data_manager(*m_contexts, store) : nullptr;
        if (!manager) {
            // With no manager there is nothing to remove, yet the caller still gets its one
            // answer.
            job->done();
            return;
        }
        webkit_website_data_manager_fetch(
            manager, job->types, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                // Takes the raw pointer back into ownership, so the early return below frees the
                // job too.
                std::unique_ptr<SiteRemoval> removal(static_cast<SiteRemoval*>(data));
                auto* from = WEBKIT_WEBSITE_DATA_MANAGER(source);
                // A failed fetch gives a null list, which reads as no records: the loop is skipped
                // and `done` runs.
                GList* records = webkit_website_data_manager_fetch_finish(from, result, nullptr);
                GList* matching = nullptr;
                for (GList* entry = records; entry; entry = entry->next) {
                    auto* record = static_cast<WebKitWebsiteData*>(entry->data);
                    const char* name = webkit_website_data_get_name(record);
                    if (name && *name && removal->matches(name)) {
                        // The extra reference keeps the record alive once the fetched list is
                        // freed below. Prepending reverses the order, which does not matter for a
                        // removal.
                        matching = g_list_prepend(matching, webkit_website_data_ref(record));
                    }
                }
                free_records(records);
                if (!matching) {
                    removal->done();
                    return;
                }
                // Read before the call because arguments are evaluated in no fixed order:
                // `removal` could already be released, and so null, when its types are read.
                const WebKitWebsiteDataTypes types = removal->types;
                webkit_website_data_manager_remove(
                    from, types, matching, nullptr,
                    +[](GObject* manager_object, GAsyncResult* removed, gpointer more) {
                        std::unique_ptr<SiteRemoval> finished(static_cast<SiteRemoval*>(more));
                        webkit_website_data_manager_remove_finish(
                            WEBKIT_WEBSITE_DATA_MANAGER(manager_object), removed, nullptr);
                        finished->done();
                    },
                    removal.release());
                // The removal only borrows the list for the call, so the references taken in the
                // loop are dropped here without waiting for the answer.
                free_records(matching);
            },
            new SiteRemoval(*job));
    });
}

void GtkShell::clear_store(DataStore store, std::function<void()> done) {
    // Mutable so that `done` can be moved out into the heap copy for the engine; in a const
    // closure the move would quietly become a copy.
    MainThread::post([this, store, done = std::move(done)]() mutable {
        WebKitWebsiteDataManager* manager = m_contexts ? data_manager(*m_contexts, store) : nullptr;
        if (!manager) {
            done();
            return;
        }
        // A time span of 0 means "however old": anything shorter would keep older cookies.
        webkit_website_data_manager_clear(
            manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                // Owns the heap copy made for this call and frees it after it has run.
                std::unique_ptr<std::function<void()>> finished(
                    static_cast<std::function<void()>*>(data));
                webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source),
                                                         result, nullptr);
                (*finished)();
            },
            new std::function<void()>(std::move(done)));
    });
}

}  // namespace vessaro::shell
