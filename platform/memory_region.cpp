/*
 * Maps private anonymous read-write pages for large regions and unmaps them; a zero size or a
 * failed map gives null.
 */
#include "platform/memory_region.h"

#include <sys/mman.h>

namespace platform {

void* allocateRegion(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void releaseRegion(void* base, size_t bytes)
{
    if (base)
        munmap(base, bytes);
}

} // namespace platform
