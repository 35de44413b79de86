// Defaults for sanitizer builds, read by the sanitizer runtime before main; ASAN_OPTIONS and
// LSAN_OPTIONS still add to them and override them.
#if defined(QT_ASAN)

// The runtime of GCC 12 and LLVM 14 (Debian 12's) takes a thread's dynamic TLS block for an old
// glibc layout whenever the block happens to start 16 bytes into a page, and then reads two
// words before it as a block address and size. The leak check's tracer faults on that at exit
// ("Tracer caught signal 11"): a passing test program ended with a fatal error now and then,
// mostly where the OpenGL driver's threads use TLS. Without the interception the dynamic TLS
// blocks are ordinary heap blocks to the leak check, still reached through the threads.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

#endif
