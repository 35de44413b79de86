#pragma once
// uTVNoiseFilter: the picture as an old television shows it. "TV Noise": snow of mNoisePower
// (0..1) in grains of mNoiseSize pixels changing mNoiseSpeed times a second. "Scanline": dark
// lines every mScanLineSize pixels, mScanLineAlpha deep. "CRT Flicker": the whole picture dims by
// mFlickerPower at mFlickerRate Hz; a blank band mBlankScanSize high (0..1) rolls down at
// mBlankScanSpeed, mBlankScanAlpha dark. "Shock Noise": bands of lines thrown sideways by up to
// mSyncNoiseAmp (of the width), mSyncNoiseBands of them moving at mSyncNoiseSpeed, and every line
// trembling by mSyncJitter. Time runs with the unit's frame time.
#include "filter/filter.h"

class uTVNoiseFilter : public uFilter {
    RK_CLASS(uTVNoiseFilter)

public:
    void move() override;
    void addProperties(RkPropertyList& list) override;

    f32 mNoisePower = 0.12f;
    f32 mNoiseSpeed = 30.0f;
    f32 mNoiseSize = 1.0f;
    f32 mScanLineSize = 3.0f;
    f32 mScanLineAlpha = 0.25f;
    f32 mFlickerPower = 0.04f;
    f32 mFlickerRate = 11.0f;
    f32 mBlankScanSize = 0.08f;
    f32 mBlankScanSpeed = 0.3f;
    f32 mBlankScanAlpha = 0.2f;
    f32 mSyncNoiseAmp = 0.03f;
    f32 mSyncNoiseBands = 1.5f;
    f32 mSyncNoiseSpeed = 0.7f;
    f32 mSyncJitter = 0.002f;
    f32 mTime = 0.0f; // seconds

protected:
    void render(FilterDraw& draw) override;
};
