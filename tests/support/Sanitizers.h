#pragma once

// Whether this build runs under ASan or TSan: GCC names it with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VEYRUN_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VEYRUN_TEST_SANITIZED 1
#endif
#endif
#ifndef VEYRUN_TEST_SANITIZED
#define VEYRUN_TEST_SANITIZED 0
#endif

namespace veyrun_test {

// A sanitizer's allocator neither takes glibc's settings nor frees at once (ASan's quarantine).
inline constexpr bool sanitizedAllocator = VEYRUN_TEST_SANITIZED != 0;

}  // namespace veyrun_test
