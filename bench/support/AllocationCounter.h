#pragma once
// Counts heap allocations in the benchmark that includes this header once
// (AllocationCounter.cpp replaces the global operator new).

#include <atomic>
#include <cstddef>

namespace AllocationCounter {
extern std::atomic<std::size_t> count;
inline std::size_t Now() { return count.load(std::memory_order_relaxed); }
} // namespace AllocationCounter
