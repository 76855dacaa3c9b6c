#include "src/cli/KVHeapPages.h"

#include <cstdlib> // defines __GLIBC__

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

void gUseHugePagesForHeap()
{
    constexpr std::uintptr_t cHugePage = std::uintptr_t(2) << 20;
    constexpr std::size_t cChunk = std::size_t(16) << 20;
    constexpr int cChunks = 4;
    // Keep large blocks on the heap and the heap at its size, so that the
    // region advised below serves the whole run.
    if (!mallopt(M_MMAP_THRESHOLD, 32 << 20) || !mallopt(M_TRIM_THRESHOLD, 256 << 20))
        return;
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Grow the heap by 64 MB without touching it: untouched pages cost no
    // memory, and the kernel backs the advised range on first use.
    void *chunks[cChunks] = {};
    for (void *&chunk : chunks)
        chunk = std::malloc(cChunk);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    for (void *chunk : chunks)
        std::free(chunk);
    const std::uintptr_t start = (before + cHugePage - 1) & ~(cHugePage - 1);
    const std::uintptr_t end = after & ~(cHugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
}

#else

void gUseHugePagesForHeap() {}

#endif
