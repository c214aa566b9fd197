// Memory exhausted inside the C libraries of the engine, reported as
// std::bad_alloc to a host that asks for it; the engine computes as before
// afterwards.

#include "gcrcrit/memory.h"

#include <flint/flint.h>
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <new>

#include "gcrcrit/largest_root.h"

// Under AddressSanitizer an allocation beyond the address space must fail as it
// does without it: with a null pointer, not with a sanitizer report.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

constexpr std::size_t kImpossibleSize = std::numeric_limits<std::size_t>::max() / 2;

TEST(Memory, AllocationsThatFailInTheCLibrariesThrowBadAlloc) {
  const double before = gcrcrit::LargestRoot(3, 1, 10).sf(0.41);
  gcrcrit::report_allocation_failures_as_bad_alloc();
  EXPECT_THROW(flint_free(flint_malloc(kImpossibleSize)), std::bad_alloc);
  // A block that cannot grow stays the caller's.
  void* block = flint_malloc(8);
  EXPECT_THROW(block = flint_realloc(block, kImpossibleSize), std::bad_alloc);
  flint_free(block);
  void* (*allocate)(std::size_t) = nullptr;
  mp_get_memory_functions(&allocate, nullptr, nullptr);
  EXPECT_THROW(allocate(kImpossibleSize), std::bad_alloc);
  // No bytes asked for is no failure.
  flint_free(flint_malloc(0));
  flint_free(flint_calloc(0, 8));
  EXPECT_EQ(gcrcrit::LargestRoot(3, 1, 10).sf(0.41), before);
}

}  // namespace
