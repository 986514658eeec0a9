#pragma once

// Handlers of the application shell's own commands: the diagnostics journal and the
// key-value store.

#include <cstdint>
#include <string>
#include <vector>

#include "app/journal.h"
#include "base/json.h"
#include "base/result.h"
#include "shell/shell.h"

namespace vessaro::app::commands {

Result<Json> telemetry_record(Journal& journal, std::string kind, Json data);
Result<Json> telemetry_peek(Journal& journal, uint64_t limit);
Result<Json> telemetry_ack(Journal& journal, std::vector<uint64_t> ids);
Result<Json> store_get(shell::AppServices& app, std::string key);
Result<Json> store_set(shell::AppServices& app, std::string key, std::string value);

}  // namespace vessaro::app::commands
