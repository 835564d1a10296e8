// Counts heap allocations made by this process, for benchmarks and tests that must show a
// steady-state frame allocates nothing. Link alloc_counter.cpp (in ss_test_support) to
// replace the global operator new.
#pragma once

#include <cstdint>

namespace ss::test {

uint64_t AllocationCount();

}  // namespace ss::test
