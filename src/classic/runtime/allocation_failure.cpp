#include "classic/runtime/allocation_failure.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/resource.h>
#endif

#include <flint/flint.h>
#include <gmp.h>

#include "classic/runtime/immediate_exit.h"
#include "classic/runtime/run_end.h"

namespace gcrcrit::run {
namespace {

#ifdef __GLIBC__
// What glibc reserves for each arena beyond the first on a 64-bit system
// (HEAP_MAX_SIZE, twice the largest mmap threshold).
constexpr rlim_t kArenaReservation = rlim_t{64} << 20;
constexpr rlim_t kArenaShareOfLimit = 4;  // the arenas take at most a quarter
#endif

// A null block is a failure, unless no bytes were asked for.
void* checked(void* block, bool bytes_requested) {
  if (block == nullptr && bytes_requested) {
    exit_at_once(out_of_memory_message(), kOutOfMemoryStatus);
  }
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

}  // namespace

void install_allocation_failure_hooks() {
  __flint_set_memory_functions(checked_malloc, checked_calloc, checked_realloc, std::free);
  mp_set_memory_functions(checked_malloc, checked_gmp_realloc, gmp_free);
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

}  // namespace gcrcrit::run
