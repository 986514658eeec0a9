#pragma once

// The wire types of native command arguments live with the message tables; commands name them
// `wire::Text`, `wire::Bounds` and so on.

#include "protocol/wire.h"

namespace vessaro::app {

namespace wire = protocol::wire;

}  // namespace vessaro::app
