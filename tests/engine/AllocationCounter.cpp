// Global allocation operators that count, and that can be told to fail one allocation. Kept in
// their own file so that no call site sees malloc and free through inlined operators (GCC then
// reports a false mismatch).
#include "tests/engine/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations {0};
// Allocations left before the one that fails; negative when none is armed.
std::atomic<long> untilFailure {-1};
}

long tessivane::testing::allocationCount()
{
    return allocations.load(std::memory_order_relaxed);
}

void tessivane::testing::failAllocation(long n)
{
    untilFailure.store(n < 0 ? -1 : n, std::memory_order_relaxed);
}

bool tessivane::testing::allocationFailurePending()
{
    return untilFailure.load(std::memory_order_relaxed) >= 0;
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    long left = untilFailure.load(std::memory_order_relaxed);
    while (left >= 0 && !untilFailure.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
    }
    if (left == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// The nothrow forms too: left to the runtime (a sanitizer's, say), their blocks would be freed
// by the operator delete here without having come from it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
