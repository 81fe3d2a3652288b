// Shared by the fuzz targets: quiet logging, and a check that stops the fuzzer on a broken promise.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "engine/io/log.h"

// The log would otherwise print every refusal: millions of lines.
inline void fuzz_quiet() { engine::log::set_echo(false); }

// A property the parser promises; a violation is a finding like a crash.
#define FUZZ_CHECK(condition)                                                             \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (false)
