// Content filters over the engine's filter store: rule lists compiled once into
// <cache dir>/content-filters, loaded from there by later runs, and attached to the content
// managers of tab web views.

#include <cstdio>
#include <memory>

#include "shell/child_view.h"
#include "shell/gtk_shell.h"
#include "shell/main_thread.h"

namespace vessaro::shell {

namespace {

constexpr char kFilterDirectory[] = "content-filters";

// One preparation: the identifier and rules it was asked for and who hears how it ended.
struct Preparation {
    GtkShell* shell;
    std::string identifier;
    std::string json_rules;
    std::function<void(Result<void>)> done;
};

}  // namespace

// Creates the store on first use and keeps it for later calls. A missing cache directory gives
// null and is not remembered, so the next call tries again. The caller gets a borrowed pointer.
WebKitUserContentFilterStore* GtkShell::filter_store() {
    if (!m_filter_store) {
        const auto cache = cache_dir();
        if (!cache) {
            return nullptr;
        }
        m_filter_store = GObjectPtr<WebKitUserContentFilterStore>::adopt(
            webkit_user_content_filter_store_new((*cache / kFilterDirectory).c_str()));
    }
    return m_filter_store.get();
}

// Looks only among the filters loaded or compiled in this run; null means that none has been
// prepared under this identifier. The map keeps its reference, so the caller must not release the
// result.
WebKitUserContentFilter* GtkShell::content_filter(const std::string& identifier) {
    auto found = m_filters.find(identifier);
    return found == m_filters.end() ? nullptr : found->second.get();
}

// Tries a load first and falls back to compiling, and ends in one call of `done` on the main
// thread. A stored list is found by identifier alone and the rules are not compared with it, so
// changed rules need a new identifier: rules passed again under a stored "list-1" would load the
// old ones.
void GtkShell::prepare_filter(std::string identifier, std::string json_rules,
                              std::function<void(Result<void>)> done) {
    auto* job =
        new Preparation{this, std::move(identifier), std::move(json_rules), std::move(done)};
    MainThread::post([job] {
        WebKitUserContentFilterStore* store = job->shell->filter_store();
        if (!store) {
            std::unique_ptr<Preparation> owned(job);
            owned->done(Error{"no cache directory for the content filter store"});
            return;
        }
        // A run before this one may have compiled the same list: load it, and compile only
        // when it is not there.
        webkit_user_content_filter_store_load(
            store, job->identifier.c_str(), nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                auto* loading = static_cast<Preparation*>(data);
                auto* from = WEBKIT_USER_CONTENT_FILTER_STORE(source);
                // The load's error is not asked for: whatever made it fail, the next step is to
                // compile from the rules at hand.
                if (WebKitUserContentFilter* filter =
                        webkit_user_content_filter_store_load_finish(from, result, nullptr)) {
                    std::unique_ptr<Preparation> owned(loading);
                    // The shared pointer takes over the reference the finish call returned and
                    // releases it with the engine's own unref. The entry is stored before `done`
                    // runs, so that `done` can already have the filter attached.
                    owned->shell->m_filters[owned->identifier] =
                        std::shared_ptr<WebKitUserContentFilter>(filter,
                                                                 webkit_user_content_filter_unref);
                    owned->done({});
                    return;
                }
                // The bytes are a copy of the rules, and the save holds its own reference to them,
                // which is why this one can be dropped right after the call.
                GBytes* source_bytes =
                    g_bytes_new(loading->json_rules.data(), loading->json_rules.size());
                webkit_user_content_filter_store_save(
                    from, loading->identifier.c_str(), source_bytes, nullptr,
                    +[](GObject* saver, GAsyncResult* saved, gpointer more) {
                        // Both outcomes of the save end the preparation, so ownership is taken
                        // before the result is looked at.
                        std::unique_ptr<Preparation> owned(static_cast<Preparation*>(more));
                        GErrorPtr error;
                        WebKitUserContentFilter* filter =
                            webkit_user_content_filter_store_save_finish(
                                WEBKIT_USER_CONTENT_FILTER_STORE(saver), saved, error.out());
                        if (!filter) {
                            owned->done(
                                Error{error ? error.message() : "the rules did not compile"});
                            return;
                        }
                        owned->shell->m_filters[owned->identifier] =
                            std::shared_ptr<WebKitUserContentFilter>(
                                filter, webkit_user_content_filter_unref);
                        owned->done({});
                    },
                    loading);
                g_bytes_unref(source_bytes);
            },
            job);
    });
}

// Deletes stored lists whose identifier begins with `prefix`, apart from `keep`. With prefix
// "ads-" and keep "ads-2", "ads-1" goes while "ads-2" and "other-1" stay. An empty prefix matches
// every identifier. Filters already in m_filters are not touched and can still be attached.
void GtkShell::remove_stored_filters(std::string prefix, std::string keep) {
    struct Removal {
        std::string prefix;
        std::string keep;
    };
    MainThread::post([this, removal = new Removal{std::move(prefix), std::move(keep)}] {
        WebKitUserContentFilterStore* store = filter_store();
        if (!store) {
            // No callback will run to take ownership on this path, so the request is freed here.
            delete removal;
            return;
        }
        webkit_user_content_filter_store_fetch_identifiers(
            store, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Removal> owned(static_cast<Removal*>(data));
                auto* from = WEBKIT_USER_CONTENT_FILTER_STORE(source);
                gchar** identifiers =
                    webkit_user_content_filter_store_fetch_identifiers_finish(from, result);
                // The list ends with a null entry; the first test also covers a null list.
                for (gchar** id = identifiers; id && *id; ++id) {
                    const std::string identifier(*id);
                    if (identifier.starts_with(owned->prefix) && identifier != owned->keep) {
                        // Each removal runs on its own, and its result is collected and dropped: a
                        // list that could not be removed stays in the store, and nobody is told.
                        webkit_user_content_filter_store_remove(
                            from, *id, nullptr,
                            +[](GObject* store_object, GAsyncResult* removed, gpointer) {
                                webkit_user_content_filter_store_remove_finish(
                                    WEBKIT_USER_CONTENT_FILTER_STORE(store_object), removed,
                                    nullptr);
                            },
                            nullptr);
                    }
                }
                g_strfreev(identifiers);
            },
            removal);
    });
}

// Replaces whatever filter the view has; no identifier leaves it with none. The view is looked up
// when the posted task runs, so a view closed in the meantime is skipped.
void GtkShell::set_web_view_filter(const std::string& label,
                                   std::optional<std::string> identifier) {
    MainThread::post([this, label, identifier = std::move(identifier)] {
        ChildView* view = find_child_view(label);
        if (!view) {
            return;
        }
        WebKitUserContentManager* content =
            webkit_web_view_get_user_content_manager(view->web_view());
        // Clearing first keeps the view at one filter at most, since adding would otherwise pile
        // up on the earlier ones.
        webkit_user_content_manager_remove_all_filters(content);
        if (identifier) {
            // An identifier not yet prepared leaves the view unfiltered, and nothing attaches the
            // filter later by itself. Callers should therefore wait until prepare_filter has
            // reported success.
            if (WebKitUserContentFilter* filter = content_filter(*identifier)) {
                webkit_user_content_manager_add_filter(content, filter);
            }
        }
    });
}

}  // namespace vessaro::shell
