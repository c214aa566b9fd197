#pragma once
// Memory exhausted inside the C libraries of the exact engine (FLINT and Arb,
// GMP and MPFR under them).
//
// Their allocators cannot report a failure to the caller: FLINT prints a
// message on standard output and aborts, GMP prints one on standard error and
// aborts.  install_checked_allocators replaces their memory functions by the C
// allocator with a check: an allocation that fails calls the host's failure,
// which must not return (the program ends its run, a language binding throws
// std::bad_alloc, which unwinds through the C libraries' frames - they keep
// unwind tables - and leaks what they held).  The blocks are malloc's either
// way, so that blocks allocated before the hooks are freed as usual.

namespace gcrcrit::memory {

using AllocationFailure = void (*)();

// What becomes of GMP's memory functions where another user of GMP in the
// process has already chosen its own.
enum class ForeignGmp {
  kReplace,  // the hooks replace them too (a program that owns the process)
  kKeep,     // they stay (a host among other users of GMP)
};

void install_checked_allocators(AllocationFailure failure, ForeignGmp foreign_gmp);

// Under a limit of the address space (ulimit -v, as batch queues set), bounds
// the C allocator's per-thread arenas: glibc reserves 64 MB of address space
// for each, so that one thread a processor would exhaust such a limit while
// each uses a few megabytes.  The arenas take at most a quarter of the limit
// (at least one arena, shared by all threads); without a limit, or on another
// C library, nothing changes, as shared arenas slow many threads down.
void bound_allocation_arenas();

}  // namespace gcrcrit::memory
