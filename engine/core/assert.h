#pragma once
// Caller mistakes. BB_ASSERT(condition, message) stops debug and sanitizer builds at the mistake:
// file:line, the message and the condition on stderr, then abort, so the bad call is found where
// it was made rather than frames later as a body that flew off. Release builds (NDEBUG) compile
// it to nothing, without evaluating the condition, and keep their soft fallback so a player's
// game plays on. Bad data in files is not a caller mistake: it keeps its readable error.
//
// BB_FORCE_ASSERTS turns the checks on in an optimised build too (the sanitizer build sets it).
#include <cstdio>
#include <cstdlib>

#if defined(BB_FORCE_ASSERTS) || !defined(NDEBUG)
#define BB_ASSERTS_ON 1
#else
#define BB_ASSERTS_ON 0
#endif

namespace bb {

// Whether BB_ASSERT stops this build; tests of the soft fallback skip themselves when it does.
inline constexpr bool kAssertsOn = BB_ASSERTS_ON;

namespace detail {
[[noreturn]] inline void assertFailed(const char* file, int line, const char* condition, const char* message) {
  std::fprintf(stderr, "%s:%d: %s (failed: %s)\n", file, line, message, condition);
  std::fflush(stderr);
  std::abort();
}
}  // namespace detail

}  // namespace bb

#if BB_ASSERTS_ON
#define BB_ASSERT(condition, message) \
  ((condition) ? static_cast<void>(0) : ::bb::detail::assertFailed(__FILE__, __LINE__, #condition, message))
#else
#define BB_ASSERT(condition, message) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
