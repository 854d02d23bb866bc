#pragma once

#include <cstdio>
#include <cstdlib>

// A property of the code under test that failed: report and stop, so that
// libFuzzer keeps the input.
#define TARVO_FUZZ_CHECK(condition)                                                                                    \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                        \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
