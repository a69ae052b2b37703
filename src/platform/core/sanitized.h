#pragma once
// VELORIN_SANITIZED: 1 in a build under AddressSanitizer (GCC tells it by a
// macro, Clang by a feature), whose allocator is its own: it reads no glibc
// tunable and checks each delete against its new. 0 otherwise.

#if defined(__SANITIZE_ADDRESS__)
#define VELORIN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELORIN_SANITIZED 1
#endif
#endif
#ifndef VELORIN_SANITIZED
#define VELORIN_SANITIZED 0
#endif
