#pragma once

// Bytes the program has taken from the allocator and not given back: the
// chunks in use in every arena plus the blocks mapped on their own. Lets a
// test or a benchmark set what an object really holds beside what it says it
// holds. -1 where the C library cannot tell.

#include <QtGlobal>

#include <cstdlib>  // defines __GLIBC__

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
#include <malloc.h>

inline qint64 gHeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}
#else
inline qint64 gHeapInUse() { return -1; }
#endif
