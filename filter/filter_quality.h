#pragma once
// What the user's quality settings change in each filter, in one place.
//
// "FilterQuality" (LOW 0, HIGH 1) sets the sample counts, image sizes and passes of the post
// filters; "MotionBlurQuality" (NONE 0, LOW 1, MEDIUM 2, HIGH 3) those of the motion blur.
// Everything else a filter does is the same at both levels.
#include "foundation/types.h"

struct FilterQualityLevel {
    // uToneMapFilter
    u32 glareBloomTaps;     // taps of each blur pass of the tone map's bloom (two passes, 1/4 size)
    u32 glareBloomPasses;   // blur passes (each widens the bloom)
    u32 glareStarPasses;    // passes per star line, at most the star type's own
    u32 glareStarTaps;      // taps per star pass
    u32 glareGhosts;        // ghosts drawn of the eight
    // uBloomFilter
    u32 bloomLevels;        // halvings of the bloom chain (1/2 ... 1/128), at most 7
    u32 bloomTaps;          // taps of each of its blur passes
    // uBlurFilter
    u32 blurTaps;           // taps of each separable blur pass
    // uDOFFilter
    u32 dofTaps;            // taps of the disc blur
    f32 dofImageScale;      // the blurred image's size, as a part of the render size
    // uRadialBlurFilter, uMultiRadialBlurFilter
    u32 radialMaxSamples;   // the most samples a radial blur takes, whatever mSamples asks
    // uDirectionalGlowFilter
    u32 glowTaps;
    // uVolumeNoiseFilter, uNoiseFogFilter, uHazeFilter
    u32 noiseOctaves;       // layers of the volume noise
    // uLightScatteringFilter
    u32 scatteringSteps;    // samples of the in-scattering integral along a view ray
};

inline constexpr FilterQualityLevel kFilterQualityLevels[2] = {
    // LOW
    {5, 1, 2, 6, 4, /* bloom */ 4, 5, /* blur */ 5, /* dof */ 8, 0.25f, /* radial */ 8, /* glow */ 6,
     /* noise */ 1, /* scattering */ 4},
    // HIGH
    {9, 2, 3, 8, 8, /* bloom */ 7, 9, /* blur */ 9, /* dof */ 16, 0.5f, /* radial */ 32, /* glow */ 12,
     /* noise */ 3, /* scattering */ 12},
};

struct MotionBlurQualityLevel {
    u32 samples;        // along each pixel's movement; 0: the motion blur draws nothing
    bool neighbourMax;  // the movement spread over neighbouring pixels (blur past an object's edge)
    f32 velocityScale;  // the velocity image's size, as a part of the render size
};

inline constexpr MotionBlurQualityLevel kMotionBlurQualityLevels[4] = {
    {0, false, 0.0f},  // NONE
    {6, false, 0.5f},  // LOW
    {10, true, 0.5f},  // MEDIUM
    {16, true, 1.0f},  // HIGH
};

// The levels of the user's settings (HIGH and LOW when there is no shader system).
const FilterQualityLevel& filterQualityLevel();
const MotionBlurQualityLevel& motionBlurQualityLevel();
