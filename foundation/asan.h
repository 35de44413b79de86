#pragma once
// Lets our own heaps tell AddressSanitizer which bytes inside a region are off limits, so an
// overrun within a category is caught even though ASan never sees our blocks.
//
// The leak checker does not look inside memory it did not hand out; our regions are made known
// to it so that what engine objects hold (strings, containers) is not reported as leaked.
#if defined(QT_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define RK_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define RK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#define RK_NO_ASAN __attribute__((no_sanitize("address")))
#define RK_LEAK_ROOT(p, n) __lsan_register_root_region((p), (n))
#define RK_LEAK_UNROOT(p, n) __lsan_unregister_root_region((p), (n))
#else
#define RK_POISON(p, n) ((void)(p), (void)(n))
#define RK_UNPOISON(p, n) ((void)(p), (void)(n))
#define RK_NO_ASAN
#define RK_LEAK_ROOT(p, n) ((void)(p), (void)(n))
#define RK_LEAK_UNROOT(p, n) ((void)(p), (void)(n))
#endif
