#include "app/lifecycle.h"

#include <type_traits>

namespace vessaro::app {

void on_started(shell::Shell&) {}

void on_run_event(shell::Shell&, const shell::RunEvent& event) {
    std::visit(
        [](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, shell::RunEvent::Exit>) {
            } else if constexpr (std::is_same_v<E, shell::RunEvent::WindowFocus>) {
            } else if constexpr (std::is_same_v<E, shell::RunEvent::Reopen>) {
            } else {
            }
        },
        event.event);
}

}  // namespace vessaro::app
