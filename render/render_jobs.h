#pragma once
// Work split over the recorders: one job per recorder, run on the main system's job threads when
// there are any and `parallel` is set, else in turn on the calling thread.
#include "foundation/types.h"

// Runs `job(arg, index)` for index 0 .. count - 1. `dynamic`: jobs go to whichever thread is free
// rather than job j to thread j.
void renderForEachRecorder(u32 count, void (*job)(void* arg, intptr_t index), void* arg, bool parallel,
                           bool dynamic = true);
