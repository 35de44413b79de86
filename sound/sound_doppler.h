#pragma once
// The Doppler shift of a voice from the change of its distance to the listeners.
#include "foundation/types.h"

// Radial speed in world units per second from one frame's distance change: the frame lasted
// `deltaTime` nominal frames of `fps` each. 0 when the frame time or rate is not a positive
// finite number (a frame of no time says nothing about speed).
f32 dopplerRadialSpeed(f32 distanceChange, f32 fps, f32 deltaTime);
// The shift in cents for radial speed v (positive: moving away), the speed of sound c, the
// voice's scaler s and the master scaler. An approach faster than 0.9 c is held at the ratio 10;
// no shift without a positive finite speed of sound or a positive scaler.
f32 dopplerShiftCents(f32 v, f32 speedOfSound, f32 scaler, f32 masterScaler);
