#pragma once
// The replay rate the render system reports as "RenderFps".
#include "foundation/types.h"

// 1 / seconds of a replay measured as `ticks` of a clock running at `frequency`; a replay too
// short for the clock to see (or a clock that went wrong) leaves `previous` as it is.
f32 renderReplayRate(s64 ticks, s64 frequency, f32 previous);
