// The allocation hooks of the exact engine's C libraries: an allocation that
// cannot be served ends the process with the out-of-memory line and status
// (FLINT's own handler would print on standard output and abort).

#include "classic/runtime/allocation_failure.h"

#include <gtest/gtest.h>

#include <flint/flint.h>
#include <gmp.h>

#include <cstddef>
#include <limits>

// Under AddressSanitizer an allocation beyond the address space must fail as it
// does without it: with a null pointer, not with a sanitizer report.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

constexpr std::size_t kImpossibleSize = std::numeric_limits<std::size_t>::max() / 2;

// Installs the hooks, then makes an allocation that cannot be served.
void fail_to_allocate(void (*allocate)()) {
  gcrcrit::run::install_allocation_failure_hooks();
  allocate();
}

TEST(AllocationFailureDeathTest, FlintAllocationEndsWithTheMemoryLine) {
  EXPECT_EXIT(fail_to_allocate([] { flint_free(flint_malloc(kImpossibleSize)); }),
              testing::ExitedWithCode(71), "gcrcrit: out of memory\n$");
  EXPECT_EXIT(fail_to_allocate([] { flint_free(flint_realloc(flint_malloc(8), kImpossibleSize)); }),
              testing::ExitedWithCode(71), "gcrcrit: out of memory\n$");
}

TEST(AllocationFailureDeathTest, GmpAllocationEndsWithTheMemoryLine) {
  EXPECT_EXIT(fail_to_allocate([] {
                void* (*allocate)(std::size_t) = nullptr;
                mp_get_memory_functions(&allocate, nullptr, nullptr);
                allocate(kImpossibleSize);
              }),
              testing::ExitedWithCode(71), "gcrcrit: out of memory\n$");
}

TEST(AllocationFailureDeathTest, ZeroBytesAreNoFailure) {
  gcrcrit::run::install_allocation_failure_hooks();
  flint_free(flint_malloc(0));
  flint_free(flint_calloc(0, 8));
}

}  // namespace
