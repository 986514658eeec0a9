/*
 * Keeps the observers behind a mutex and hands out copies, whose shared pointers keep them alive
 * while used.
 */
#include "tabs/tab_observer.h"

namespace vessaro::tabs {

void TabObservers::subscribe(std::shared_ptr<TabObserver> observer) {
    std::lock_guard lock(m_mutex);
    m_observers.push_back(std::move(observer));
}

std::vector<std::shared_ptr<TabObserver>> TabObservers::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_observers;
}

}  // namespace vessaro::tabs
