#include "app/app_commands.h"

#include <algorithm>
#include <limits>

#include "app/store.h"

namespace vessaro::app::commands {

Result<Json> telemetry_record(Journal& journal, std::string kind, Json data) {
    // What the chrome reports of its errors may quote URLs and tokens: they are cut first.
    journal.append_event(kind, redacted_event_data(kind, std::move(data)));
    return Json(nullptr);
}

Result<Json> telemetry_peek(Journal& journal, uint64_t limit) {
    const auto capped =
        static_cast<size_t>(std::min<uint64_t>(limit, std::numeric_limits<size_t>::max()));
    return Json(journal.telemetry_peek(capped));
}

Result<Json> telemetry_ack(Journal& journal, std::vector<uint64_t> ids) {
    journal.telemetry_ack(ids);
    return Json(nullptr);
}

Result<Json> store_get(shell::AppServices& app, std::string key) {
    auto value = app::store_get(app.data_dir(), key);
    return value ? Json(std::move(*value)) : Json(nullptr);
}

Result<Json> store_set(shell::AppServices& app, std::string key, std::string value) {
    auto written = app::store_set(app.data_dir(), key, value);
    if (!written) {
        return Error{written.error()};
    }
    return Json(nullptr);
}

}  // namespace vessaro::app::commands
