/*
 * Replaces the global operator new and delete with malloc and free, adding one to a shared atomic
 * count per request; array forms pass through the same function, and frees leave the count alone.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

std::atomic<std::size_t> AllocationCounter::count{0};

void* operator new(std::size_t size)
{
    AllocationCounter::count.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for exhausted memory.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
