#include "tabs/tab_observer.h"

#include <mutex>

namespace vessaro::tabs {

namespace {

struct Slot {
    std::mutex mutex;
    std::shared_ptr<TabObserver> observer;
};

Slot& slot() {
    static auto* instance = new Slot;
    return *instance;
}

}  // namespace

void set_tab_observer(std::shared_ptr<TabObserver> observer) {
    std::lock_guard lock(slot().mutex);
    slot().observer = std::move(observer);
}

std::shared_ptr<TabObserver> tab_observer() {
    std::lock_guard lock(slot().mutex);
    return slot().observer;
}

}  // namespace vessaro::tabs
