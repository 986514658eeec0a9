#pragma once

// The sign-in window without a display: requests are recorded; the test finishes the open one
// with a callback URL or with nothing, as the window would. A new request closes the open one
// with nothing first, as the window does.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/sign_in.h"

namespace vessaro::test {

class FakeSignIn final : public shell::SignIn {
public:
    void present_sign_in(shell::SignInRequest request, shell::SignInDone done) override {
        close_sign_in();
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        m_open = Open{std::move(request), std::move(done)};
    }
    void close_sign_in() override { finish(std::nullopt); }

    // Every request presented so far, in order.
    std::vector<shell::SignInRequest> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    bool is_open() const {
        std::lock_guard lock(m_mutex);
        return m_open.has_value();
    }
    // Ends the open sign-in as the window would: with the callback URL, or with nothing.
    void finish(std::optional<std::string> callback_url) {
        std::optional<Open> open;
        {
            std::lock_guard lock(m_mutex);
            open.swap(m_open);
        }
        if (open && open->done) {
            open->done(std::move(callback_url));
        }
    }

private:
    struct Open {
        shell::SignInRequest request;
        shell::SignInDone done;
    };
    mutable std::mutex m_mutex;
    std::vector<shell::SignInRequest> m_requests;
    std::optional<Open> m_open;
};

}  // namespace vessaro::test
