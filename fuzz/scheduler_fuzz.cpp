// Feeds arbitrary bytes to the timeline loader: a file must load or fail cleanly, and every value
// track of a file that loads must evaluate at any frame, whichever way the player got there,
// without reading outside the timeline or converting a real to an integer it cannot hold.
#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/memory_stream.h"
#include "scene/scheduler_evaluate.h"

namespace {

// Uses every value so that nothing is optimised away.
class Sink final : public SchedulerValueSink {
public:
    void store(const SchedulerValue& value) override
    {
        mSum += u32(value.integer) + u32(value.pointer != nullptr);
        for (f32 real : value.reals)
            mSum += std::isfinite(real) ? 1u : 0u;
    }
    u32 mSum = 0;
};

volatile u32 gKeep;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rScheduler timeline;
    RkMemoryStream in(data, size);
    if (!timeline.load(in))
        return 0;
    const f32 frames[] = {-1.0f, 0.0f, 0.5f, 7.25f, 100.0f, 16777215.0f, 3e9f, -3e9f,
                          std::numeric_limits<f32>::infinity(), std::numeric_limits<f32>::quiet_NaN()};
    Sink sink;
    for (u32 i = 0; i < timeline.trackCount(); ++i) {
        const rScheduler::Track& track = timeline.track(i);
        if (!sdl::isValueKind(track.kind))
            continue;
        u32 cache = 0;
        for (size_t n = 0; n + 1 < std::size(frames); ++n)
            for (auto motion : {SchedulerSpan::ADVANCED, SchedulerSpan::WRAPPED, SchedulerSpan::JUMPED}) {
                SchedulerSpan span;
                span.frame = frames[n + 1];
                span.previous = frames[n];
                span.motion = motion;
                span.length = timeline.length();
                rkSchedulerEvaluate(timeline, track, span, cache, sink);
            }
    }
    gKeep = sink.mSum;
    return 0;
}
