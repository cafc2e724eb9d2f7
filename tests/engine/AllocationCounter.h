#pragma once

namespace tessivane::testing {

/// Allocations through operator new since the program started (AllocationCounter.cpp replaces
/// the global operators of the test program that links it).
long allocationCount();

/// Makes the allocation `n` allocations from now (0: the next one) throw std::bad_alloc, once;
/// a negative `n` disarms. For the set-up paths that must survive a failed allocation.
void failAllocation(long n);

/// Whether an armed failure is still waiting for its allocation.
bool allocationFailurePending();

}  // namespace tessivane::testing
