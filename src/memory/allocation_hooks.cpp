#include "memory/allocation_hooks.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/resource.h>
#endif

#include <flint/flint.h>
#include <gmp.h>

// GMP's own memory functions, which it exports but does not declare.
extern "C" {
void* __gmp_default_allocate(std::size_t);
void* __gmp_default_reallocate(void*, std::size_t, std::size_t);
void __gmp_default_free(void*, std::size_t);
}

namespace gcrcrit::memory {
namespace {

#ifdef __GLIBC__
// What glibc reserves for each arena beyond the first on a 64-bit system
// (HEAP_MAX_SIZE, twice the largest mmap threshold).
constexpr rlim_t kArenaReservation = rlim_t{64} << 20;
constexpr rlim_t kArenaShareOfLimit = 4;  // the arenas take at most a quarter
#endif

// Read on every thread that allocates, set once by the host.
std::atomic<AllocationFailure> allocation_failure{nullptr};

// A null block is a failure, unless no bytes were asked for.
void* checked(void* block, bool bytes_requested) {
  if (block == nullptr && bytes_requested) allocation_failure.load()();
  return block;
}

extern "C" void* checked_malloc(std::size_t size) {
  return checked(std::malloc(size), size != 0);
}

extern "C" void* checked_calloc(std::size_t count, std::size_t size) {
  return checked(std::calloc(count, size), count != 0 && size != 0);
}

extern "C" void* checked_realloc(void* block, std::size_t size) {
  return checked(std::realloc(block, size), size != 0);
}

extern "C" void* checked_gmp_realloc(void* block, std::size_t, std::size_t size) {
  return checked_realloc(block, size);
}

extern "C" void gmp_free(void* block, std::size_t) {
  std::free(block);
}

bool gmp_uses_its_own_functions() {
  void* (*allocate)(std::size_t) = nullptr;
  void* (*reallocate)(void*, std::size_t, std::size_t) = nullptr;
  void (*release)(void*, std::size_t) = nullptr;
  mp_get_memory_functions(&allocate, &reallocate, &release);
  return allocate == __gmp_default_allocate && reallocate == __gmp_default_reallocate &&
         release == __gmp_default_free;
}

}  // namespace

void install_checked_allocators(AllocationFailure failure, ForeignGmp foreign_gmp) {
  allocation_failure.store(failure);
  __flint_set_memory_functions(checked_malloc, checked_calloc, checked_realloc, std::free);
  if (foreign_gmp == ForeignGmp::kReplace || gmp_uses_its_own_functions()) {
    mp_set_memory_functions(checked_malloc, checked_gmp_realloc, gmp_free);
  }
}

void bound_allocation_arenas() {
#ifdef __GLIBC__
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  const rlim_t arenas =
      std::max<rlim_t>(1, limit.rlim_cur / kArenaShareOfLimit / kArenaReservation);
  mallopt(M_ARENA_MAX, static_cast<int>(std::min<rlim_t>(arenas, 1024)));
#endif
}

}  // namespace gcrcrit::memory
