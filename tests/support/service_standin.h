#pragma once

// The loopback stand-in of the service (devservice/main.mjs), run by Node on a free port for
// suites and programs that need the service's predictions and search pages.

#include <string>
#include <vector>

#include "base/json.h"

namespace vessaro::test {

// Starts the stand-in and waits for the origin it prints when ready ("" when it did not start).
// One at a time; `stop_service_standin` ends it.
std::string start_service_standin();
void stop_service_standin();

// The body of a GET of `path` from the running stand-in ("" on failure).
std::string service_standin_get(const std::string& path);
// The status of a POST of the JSON `body` to `path` (its switches under "/__stand-in/"), 0 when
// it did not answer.
int service_standin_post(const std::string& path, const std::string& body);

// Writes the document at `path` ("users/UID/...") of the stand-in's Firestore as its owner
// does, with an emulator ID token of that uid; `fields` is a plain JSON object. Answers the
// status, 0 when it did not answer.
int service_standin_write_document(const std::string& path, const Json& fields);

// The requests the stand-in logged, oldest first.
std::vector<Json> service_standin_log();

}  // namespace vessaro::test
