#include "classic/runtime/allocation_failure.h"

#include "classic/runtime/immediate_exit.h"
#include "classic/runtime/run_end.h"
#include "memory/allocation_hooks.h"

namespace gcrcrit::run {
namespace {

void end_run_out_of_memory() {
  exit_at_once(out_of_memory_message(), kOutOfMemoryStatus);
}

}  // namespace

void install_allocation_failure_hooks() {
  memory::install_checked_allocators(end_run_out_of_memory, memory::ForeignGmp::kReplace);
}

void bound_allocation_arenas() {
  memory::bound_allocation_arenas();
}

}  // namespace gcrcrit::run
