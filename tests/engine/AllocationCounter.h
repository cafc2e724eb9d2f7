#pragma once

namespace tessivane::testing {

/// Allocations through operator new since the program started (AllocationCounter.cpp replaces
/// the global operators of the test program that links it).
long allocationCount();

}  // namespace tessivane::testing
