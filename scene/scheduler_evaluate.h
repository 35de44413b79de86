#pragma once
// What a value track of a timeline stores in one update of its player: the key in effect (found
// from a cached index), its value by key mode and track kind, and the trigger keys the update
// passed on its way.
#include "scene/scheduler_resource.h"

// One value of a track, by kind: `integer` for integers, booleans, track indexes and event
// values; `reals` for reals (1), four-float values (4) and matrices (16); `pointer` for
// resources (cResource*) and texts (const char*, null for none).
struct SchedulerValue {
    s32 integer = 0;
    f32 reals[16] = {};
    const void* pointer = nullptr;
};

// One update: the frame evaluated (F), the frame of the previous evaluation (B) and how the player
// got from B to F.
struct SchedulerSpan {
    enum Motion : u8 {
        ADVANCED, // played forward: every trigger key in (B, F] fires, in order
        WRAPPED,  // played past the end and wrapped to F: the trigger keys in (B, length) fire
        JUMPED,   // the frame was set: only the key in effect fires, when it lies in (B, F]
    };
    f32 frame = 0;
    f32 previous = -1;
    Motion motion = ADVANCED;
    u32 length = 0;
};

class SchedulerValueSink {
public:
    virtual void store(const SchedulerValue& value) = 0;

protected:
    ~SchedulerValueSink() = default;
};

// The key in effect at whole frame f: the last key whose frame is not above f, or key 0 when f
// comes before every key. `cache` holds the previous answer and is updated. The track must have
// keys.
u32 rkSchedulerFindKey(const rScheduler& timeline, const rScheduler::Track& track, s32 f, u32& cache);

// The value of key k at frame F (interpolated towards the next key as its mode says). False when
// the key stores nothing (integer keys of modes 6 and up).
bool rkSchedulerValueAt(const rScheduler& timeline, const rScheduler::Track& track, u32 k, f32 frame, SchedulerValue& out);

// Hands `sink` every value the track stores in the update, in order: the trigger keys passed
// before the key in effect, then the key in effect itself (a trigger only when the update passed
// it). Nothing for a track without keys.
void rkSchedulerEvaluate(const rScheduler& timeline, const rScheduler::Track& track, const SchedulerSpan& span,
                         u32& cache, SchedulerValueSink& sink);
