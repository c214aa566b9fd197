#pragma once
// Memory exhausted inside the engine, reported to a host as std::bad_alloc.
//
// SYNOPSIS
//   #include <gcrcrit/memory.h>
//   gcrcrit::report_allocation_failures_as_bad_alloc();  // once, at load time
//
// DESCRIPTION
//   The engine computes in C libraries (FLINT and Arb, MPFR and GMP) whose
//   allocators cannot report a failure: FLINT prints a message and aborts,
//   and so does GMP.  By default the library keeps them, the allocators of
//   its host.  A host that reports memory exhausted as an exception (a
//   language binding: MemoryError in Python) calls
//   report_allocation_failures_as_bad_alloc() once, before its first
//   evaluation: from then on an allocation that fails in those libraries
//   throws std::bad_alloc, on whatever thread it happens, and the evaluation
//   (or batch) that made it throws it to its caller.  Their memory functions
//   become the C allocator with a check, so blocks allocated before stay
//   valid; GMP's are replaced only while they are still GMP's own, so that
//   another user of GMP in the process keeps the allocators it chose.  What
//   the C libraries held when the allocation failed is leaked.
//
//   bound_allocation_arenas() suits a host that may run under a limit of the
//   address space (ulimit -v, as batch queues set): glibc reserves 64 MB of
//   address space for each of its per-thread arenas, so that one batch thread
//   a processor could exhaust such a limit while each uses a few megabytes.
//   It bounds the arenas to a quarter of the limit (at least one, shared by
//   all threads); without a limit, or on another C library, nothing changes.
//
// THREADS
//   Call either function before threads evaluate, not while they do.

namespace gcrcrit {

void report_allocation_failures_as_bad_alloc();

void bound_allocation_arenas();

}  // namespace gcrcrit
