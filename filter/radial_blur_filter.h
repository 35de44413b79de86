#pragma once
// Radial blur: bright light streaked away from (or towards) a centre.
//
// uRadialBlurFilter samples the scene along the line from the centre through each pixel, from
// mBlurStart to mBlurStart + mBlurWidth of the pixel's distance (a negative width streaks inward),
// mSamples times (at most FilterQuality's limit); only what lies above mBrightThreshold streaks.
// The streaks, tinted by mColor (alpha the strength), go over the frame through the filter's
// blend (additive by default). mMode 0 ("2D") takes mCenter (0..1 over the viewport); mode 1
// ("3D") the point mWPos as the camera sees it, fading out with its distance between mStartZ and
// mEndZ and nothing while it is behind the camera. The effect fades as the centre leaves the
// window mStartW..mEndW across and mStartH..mEndH down (0..1).
//
// uMultiRadialBlurFilter draws mRadialBlurNum entries (at most 8) of mRadialBlurEntry, each a
// 2D radial blur with its own centre, samples, start, width, threshold and colour.
#include "filter/filter.h"
#include "foundation/math_vector.h"

struct FilterRadialBlur {
    f32 centerX = 0.5f, centerY = 0.5f;
    u32 samples = 16;
    f32 start = 1.0f, width = -0.25f, threshold = 0.6f, fade = 1.0f;
    RkVec4 color{1, 1, 1, 1};
};
// One radial blur pass over the frame through `blend` (the frame copied first).
void filterDrawRadialBlur(FilterDraw& draw, const FilterRadialBlur& blur, u32 blend);

class uRadialBlurFilter : public uFilter {
    RK_CLASS(uRadialBlurFilter)

public:
    enum : u32 { MODE_2D, MODE_3D };

    uRadialBlurFilter();
    void addProperties(RkPropertyList& list) override;
    // The blur this frame in this viewport: the centre and its fade; false when nothing shows.
    bool blurIn(const FilterDraw& draw, FilterRadialBlur* out) const;

    u32 mMode = MODE_2D;
    u32 mSamples = 16;
    f32 mBlurStart = 1.0f;
    f32 mBlurWidth = -0.25f;
    f32 mBrightThreshold = 0.6f;
    RkVec4 mColor{1.0f, 0.95f, 0.85f, 0.8f};
    FilterBlend mBlend;
    f32 mCenter[2] = {0.5f, 0.5f};
    f32 mStartW = 0.0f, mEndW = 1.0f, mStartH = 0.0f, mEndH = 1.0f;
    RkVec3 mWPos{0, 0, 0};
    f32 mStartZ = 50.0f, mEndZ = 100.0f;

protected:
    void render(FilterDraw& draw) override;
};

class uMultiRadialBlurFilter : public uFilter {
    RK_CLASS(uMultiRadialBlurFilter)

public:
    static constexpr u32 kEntries = 8;

    class Entry : public RkObject {
        RK_CLASS(Entry)
    public:
        void addProperties(RkPropertyList& list) override;
        f32 mCenter[2] = {0.5f, 0.5f};
        u32 mSamples = 16;
        f32 mBlurStart = 1.0f;
        f32 mBlurWidth = -0.25f;
        f32 mBrightThreshold = 0.6f;
        RkVec4 mColor{1, 1, 1, 0.5f};
    };

    uMultiRadialBlurFilter();
    void addProperties(RkPropertyList& list) override;

    u32 mRadialBlurNum = 0;
    Entry mRadialBlurEntry[kEntries];
    FilterBlend mBlend;

protected:
    void render(FilterDraw& draw) override;
};
