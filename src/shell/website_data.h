#pragma once

// What sites stored in the engine (cookies, storage, databases, caches, service workers), per
// store, as the engine's records of it: one record per site, named by its host without port,
// usually its registrable domain. Toolkit-free; every method may be called from any thread, and
// the engine is asked on the main thread.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace vessaro::shell {

// One of the engine's website data stores: the persistent store that non-private tab web views
// with the identifier share, or the chrome web views' own.
struct DataStore {
    enum class Kind { Tabs, Chrome };
    Kind kind = Kind::Chrome;
    std::array<uint8_t, 16> id{};

    static DataStore tabs(const std::array<uint8_t, 16>& store_id) {
        return DataStore{Kind::Tabs, store_id};
    }
    static DataStore chrome() { return DataStore{}; }
};

// Which kinds of data: everything, or only caches (service worker registrations, the DOM cache
// storage, the disk and memory caches and the offline application cache).
enum class DataKinds { All, Caches };

class WebsiteData {
public:
    virtual ~WebsiteData() = default;

    // Removes the data of `kinds` of every record in `store` whose name `matches` accepts
    // (`matches` runs on the main thread); nothing is removed when none does. `done` runs
    // once when the engine has finished, on the main thread.
    virtual void remove_site_data(DataStore store, DataKinds kinds,
                                  std::function<bool(const std::string& name)> matches,
                                  std::function<void()> done) = 0;
    // Removes every kind of data of every site from `store`, however old; `done` as above.
    virtual void clear_store(DataStore store, std::function<void()> done) = 0;
};

}  // namespace vessaro::shell
