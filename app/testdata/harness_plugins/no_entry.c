/* A library without the harness entry. */
__attribute__((visibility("default"))) int notTheEntry(void) { return 1; }
