#pragma once
// The engine's shared random generator: one standard 32-bit Mersenne Twister (624-word state,
// standard tempering) for every system that draws numbers at run time (random sound requests,
// random volume and pitch). Safe from any thread.
#include "foundation/types.h"

// The next number of the shared generator.
u32 rkSharedRandom();
// Restarts the generator from `seed` (std::mt19937's seeding); it starts from 5489.
void rkSeedSharedRandom(u32 seed);
