#pragma once
// KAVRA_ASSERT(condition): an invariant at a container or store boundary, one
// the code itself keeps (bad input gets an error result, never this). The
// native, ThreadSanitizer and fuzz builds check it (KAVRA_CHECKED): a broken one
// names itself on standard error and aborts, so the sanitizer or fuzzer shows
// where. The Windows and benchmark builds do not evaluate the condition.

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void kavra_assert_failed(const char* condition, const char* file, int line) noexcept {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

#if defined(KAVRA_CHECKED)
#define KAVRA_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::kavra_assert_failed(#condition, __FILE__, __LINE__))
#else
#define KAVRA_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
