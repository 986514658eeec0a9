#pragma once

// HTTP answered from a table the test fills: URL → body or error text. Every request is
// recorded with its limits. Every URL connects directly unless the test lists it as proxied;
// every proxy lookup is recorded.

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "shell/http.h"

namespace vessaro::test {

class FakeHttp final : public shell::Http {
public:
    struct Request {
        std::string url;
        shell::HttpLimits limits;
        // POST only.
        std::string body;
    };

    void answer(const std::string& url, Result<std::string> answer) {
        std::lock_guard lock(m_mutex);
        m_answers.insert_or_assign(url, std::move(answer));
    }
    std::vector<Request> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Whether connections go direct: for every URL unless one is listed as proxied.
    void proxy(const std::string& url) {
        std::lock_guard lock(m_mutex);
        m_proxied.push_back(url);
    }
    std::vector<std::string> proxy_lookups() const {
        std::lock_guard lock(m_mutex);
        return m_lookups;
    }

    bool connects_directly(const std::string& url) override {
        std::lock_guard lock(m_mutex);
        m_lookups.push_back(url);
        return std::find(m_proxied.begin(), m_proxied.end(), url) == m_proxied.end();
    }

    // An unknown URL fails like a refused connection.
    Result<std::string> get(const std::string& url, const shell::HttpLimits& limits) override {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({url, limits, {}});
        auto found = m_answers.find(url);
        if (found == m_answers.end()) {
            return Error{"connection refused"};
        }
        return found->second;
    }

    // Answered from the same table as `get`.
    Result<std::string> post_json(const std::string& url, const std::string& body,
                                  const shell::HttpLimits& limits) override {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({url, limits, body});
        auto found = m_answers.find(url);
        if (found == m_answers.end()) {
            return Error{"connection refused"};
        }
        return found->second;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Result<std::string>> m_answers;
    std::vector<Request> m_requests;
    std::vector<std::string> m_proxied;
    std::vector<std::string> m_lookups;
};

}  // namespace vessaro::test
