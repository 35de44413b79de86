#pragma once
// The exposure arithmetic of tone mapping: how the adapted luminance of a viewport follows its
// measurement, how the adjust curve remaps it, and the exposure factor it gives.
//
// Adaptation runs per unit of time, not per frame: a sensitivity s is the part of the distance
// to the measurement covered in one nominal frame (1/30 s), so after t nominal frames the
// distance left is (1 - s)^t of what it was, at any frame rate.
#include "foundation/math_hermite_curve.h"

struct ToneMapExposure {
    f32 midGray = 0.18f;
    f32 minLuminance = 0.1f;
    f32 maxLuminance = 50.0f;
    f32 brightSensitivity = 0.05f; // towards a brighter measurement
    f32 darkSensitivity = 0.05f;   // towards a darker one
    RkHermiteCurve adjustCurve = RkHermiteCurve::identity();

    // The luminance a measurement stands for: `measured`, or 1 / midGray when it is no finite
    // number (nothing measured yet, or a broken value).
    f32 expected(f32 measured) const;
    // The adapted luminance after `frames` nominal frames (the unit's delta time) towards
    // `measured`, clamped to [min, max]. A negative or non-finite step adapts nothing.
    f32 adapt(f32 current, f32 measured, f32 frames) const;
    // The adapted luminance through the adjust curve in logarithmic space between min and max
    // (unchanged unless max > min). Limits below 0 count as 0: luminance is never negative.
    f32 adjust(f32 luminance) const;
    // 1 / max(midGray x luminance, 0.001).
    f32 factor(f32 luminance) const;
};
