#pragma once

// Handlers of the application shell's own commands: the diagnostics journal and the
// key-value store.

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "shell/shell.h"

namespace vessaro::app::commands {

Result<Json> telemetry_record(shell::Shell& shell, std::string kind, Json data);
Result<Json> telemetry_peek(shell::Shell& shell, uint64_t limit);
Result<Json> telemetry_ack(shell::Shell& shell, std::vector<uint64_t> ids);
Result<Json> store_get(shell::Shell& shell, std::string key);
Result<Json> store_set(shell::Shell& shell, std::string key, std::string value);

}  // namespace vessaro::app::commands
