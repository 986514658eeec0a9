// The libFuzzer entry point of one target; VESSARO_FUZZ_ENTRY names its entry function.

#include "fuzz_targets.h"

#ifndef VESSARO_FUZZ_ENTRY
#error "VESSARO_FUZZ_ENTRY must name the target's entry function"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vessaro::fuzz::VESSARO_FUZZ_ENTRY(data, size);
}
