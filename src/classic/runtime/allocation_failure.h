#pragma once
// Memory exhausted inside the C libraries of the exact engine (FLINT and Arb,
// GMP and MPFR under them).
//
// Their allocators cannot report a failure to the caller: FLINT prints a message
// on standard output and aborts, GMP prints one on standard error and aborts.
// The program's main replaces their memory functions by the C allocator with a
// check: an allocation that fails ends the process at once with the
// out-of-memory line on standard error and its status (run_end.h).  Results
// already printed stay printed; nothing is written to standard output.
//
// A host that reports the failure otherwise gives the hooks its own failure:
// a language binding throws std::bad_alloc, which unwinds through the C
// libraries' frames (they keep unwind tables) and leaks what they held.
// There GMP's functions are replaced only while they are still GMP's own, so
// that another user of GMP in the process keeps the allocators it chose.
// The blocks are malloc's either way, so that blocks allocated before the
// hooks are freed as usual.
//
// A library that embeds the engine keeps the allocators of its host.

namespace gcrcrit::run {

void install_allocation_failure_hooks();

// Under a limit of the address space (ulimit -v, as batch queues set), bounds
// the C allocator's per-thread arenas: glibc reserves 64 MB of address space
// for each, so that one thread a processor would exhaust such a limit while
// each uses a few megabytes.  The arenas take at most a quarter of the limit (at least
// one arena, shared by all threads); without a limit, or on another C
// library, nothing changes, as shared arenas slow many threads down.
void bound_allocation_arenas();

// What a failed allocation does in place of ending the run; it must not
// return (it throws).
using AllocationFailure = void (*)();
void install_allocation_failure_hooks(AllocationFailure failure);

}  // namespace gcrcrit::run
