// Global allocation operators that fail on request. Kept in their own file so that no call
// site sees malloc and free through inlined operators.
#include "tests/editor/FailingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Each operator new below gets its memory from allocate(), which refuses a request matching the
// one armed size, shared by all threads, and otherwise calls malloc. The deletes pass the pointer
// to free, so both sides must keep to the same heap. Zero means disarmed.
std::atomic<std::size_t> failingSize{0};
// Runs on from program start: neither arming nor stopping resets it, so compare readings taken
// before and after.
std::atomic<int> failures{0};

void* allocate(std::size_t size) noexcept
{
    const std::size_t failing = failingSize.load(std::memory_order_relaxed);
    if (failing != 0 && size == failing) {
        failures.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    // malloc(0) may return null, which operator new would report as a failure.
    return std::malloc(size == 0 ? 1 : size);
}
} // namespace

void editortest::failAllocationsOf(std::size_t size) noexcept { failingSize.store(size, std::memory_order_relaxed); }
void editortest::stopFailing() noexcept { failingSize.store(0, std::memory_order_relaxed); }
int editortest::failedAllocations() noexcept { return failures.load(std::memory_order_relaxed); }

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
// The size includes any cookie stored for element destructors, so arm that total.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
