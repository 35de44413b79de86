#pragma once
// The shader parameters and techniques filters use, by name, resolved to the shader system's
// slots. The slots are looked up again whenever the shader system or its parameter count
// changes (a shader file brings names that are not built in); lookups are safe from the
// recording threads.
#include "foundation/types.h"

enum class FilterParam : u8 {
    Screen,         // gLwScreen: target width, height, 1 / width, 1 / height
    ScreenOfs,      // gLwScreenOfs: where the scene's region starts in its textures (texture units)
    ScreenScale,    // gLwScreenScale: the region's size in texture units
    Param0, Param1, Param2, Param3, Param4, Param5, Param6, Param7, // gLwFilterParam0-7
    Color0, Color1, Color2,                                         // gLwFilterColor0-2
    Matrix,         // gLwFilterMatrix (4 registers)
    Depth,          // gLwFilterDepth: q x near, q, near, far of the scene's projection
    SampleOffsets, SampleWeights, SampleScales, // variable arrays of up to 16 vectors
    MiddleGray, BrightPassThreshold, BrightPassOffset, ElapsedTime, MaxLuminance,
    TextureBlendFactor,
    ToneMapRange,   // gLwToneMapRange: (1 / range, range, 0, 0)
    ViewProjInverse, // gLwFilterViewProjI: clip to world, this frame
    ReprojectPrev,   // gLwFilterReproject: clip this frame to clip in the previous one
    Point0, Point1, Point2, Point3,
    Linear0, Linear1, Linear2, Linear3, Linear4, Linear5, Linear6, Linear7,
    Shape0, // wrapping, filtered with mipmaps (noise and volume textures)
    Count
};

enum class FilterTechnique : u8 {
    AvgLogCopy, ReductionCopy, ToneMap, ToneMapSub, Bloom, GaussianBlur, ColorCorrect, DOF, MotionBlur,
    RadialBlur, FeedbackBlur, TVNoise, VolumeNoise, LightScattering, ImagePlane, Standard, Count
};

// The slot, or -1 when the shader system has none (no shader system, or the name's file is
// not loaded).
s32 filterParamSlot(FilterParam param);
s32 filterTechniqueSlot(FilterTechnique technique);
const char* filterParamName(FilterParam param);
const char* filterTechniqueName(FilterTechnique technique);
