#pragma once
// Stores the values of timeline tracks into members found by name. The store follows the type
// the member really has, not the type the track expected: an integer becomes the member's own
// integer type, a real its "f32" or "f64", and a value the member's type cannot take is not
// stored at all. Every write goes through RkProperty::write, which refuses a wrong size, and
// read-only members are never written.
#include "foundation/property.h"
#include "scene/scheduler_evaluate.h"

// `value` as rkSchedulerEvaluate gives it for a track of `kind`, except for track references,
// whose `pointer` is the referenced object (RkObject*). Events store their value and fire.
// False when nothing was stored.
bool rkStoreTrackValue(RkProperty& entry, u8 kind, const SchedulerValue& value);
