#pragma once
// Lets our own heaps tell AddressSanitizer which bytes inside a region are off limits, so an
// overrun within a category is caught even though ASan never sees our blocks.
#if defined(QT_ASAN)
#include <sanitizer/asan_interface.h>
#define RK_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define RK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#define RK_NO_ASAN __attribute__((no_sanitize("address")))
#else
#define RK_POISON(p, n) ((void)(p), (void)(n))
#define RK_UNPOISON(p, n) ((void)(p), (void)(n))
#define RK_NO_ASAN
#endif
