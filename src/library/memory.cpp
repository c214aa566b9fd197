// The engine's allocation failures as std::bad_alloc, for hosts that ask.

#include "gcrcrit/memory.h"

#include <new>

#include "memory/allocation_hooks.h"

namespace gcrcrit {
namespace {

[[noreturn]] void throw_bad_alloc() {
  throw std::bad_alloc();
}

}  // namespace

void report_allocation_failures_as_bad_alloc() {
  memory::install_checked_allocators(throw_bad_alloc, memory::ForeignGmp::kKeep);
}

void bound_allocation_arenas() {
  memory::bound_allocation_arenas();
}

}  // namespace gcrcrit
