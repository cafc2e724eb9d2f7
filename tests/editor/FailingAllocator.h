#pragma once

#include <cstddef>

namespace editortest {

// While armed, every allocation of exactly `size` bytes through operator new fails (the
// throwing form throws std::bad_alloc, the nothrow form answers null). FailingAllocator.cpp
// replaces the global operators of the program that links it.
void failAllocationsOf(std::size_t size) noexcept;
void stopFailing() noexcept;
int failedAllocations() noexcept;

} // namespace editortest
