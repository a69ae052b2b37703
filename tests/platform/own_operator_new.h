#pragma once
// Why the program's own operator new (platform/core/operator_new.cpp) is
// not the one this test runs with, or nullptr where it is: a test that
// looks at what it does links it, and skips where something else takes
// its place.

#include "platform/core/sanitized.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

inline const char* whyNotOwnOperatorNew() {
    if (VELORIN_SANITIZED)
        return "the sanitizer builds keep their own operator new";
#if __has_include(<valgrind/valgrind.h>)
    if (RUNNING_ON_VALGRIND)
        return "valgrind puts its own operator new in place of the program's";
#endif
    return nullptr;
}
