#pragma once
// Memory exhausted inside the C libraries of the exact engine (FLINT and Arb,
// GMP and MPFR under them).
//
// Their allocators cannot report a failure to the caller: FLINT prints a message
// on standard output and aborts, GMP prints one on standard error and aborts.
// The program's main replaces their memory functions by the C allocator with a
// check (memory/allocation_hooks.h): an allocation that fails ends the process
// at once with the out-of-memory line on standard error and its status
// (run_end.h).  Results already printed stay printed; nothing is written to
// standard output.
//
// A library that embeds the engine keeps the allocators of its host, which may
// ask for std::bad_alloc instead (gcrcrit/memory.h).

namespace gcrcrit::run {

void install_allocation_failure_hooks();

// Under a limit of the address space (ulimit -v, as batch queues set), bounds
// the C allocator's per-thread arenas (memory/allocation_hooks.h).
void bound_allocation_arenas();

}  // namespace gcrcrit::run
