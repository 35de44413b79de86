#pragma once
// Large committed read-write regions straight from the kernel.
#include <cstddef>

namespace platform {

// Null when the system refuses. The region is zero-filled and page-aligned.
void* allocateRegion(size_t bytes);
void releaseRegion(void* base, size_t bytes);

} // namespace platform
