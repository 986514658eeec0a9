#pragma once

// The fuzz targets' entry functions. Each takes one input of any bytes, returns 0 and aborts
// with a message on stderr when an invariant breaks. The libFuzzer programs (libfuzzer_main.cpp)
// and the corpus replay test (tests/fuzz) call the same functions.

#include <cstddef>
#include <cstdint>

namespace vessaro::fuzz {

// The URL parser and host-to-ASCII conversion.
int url_one_input(const uint8_t* data, size_t size);

// The conversion of native command arguments, through the command table.
int command_args_one_input(const uint8_t* data, size_t size);

}  // namespace vessaro::fuzz
