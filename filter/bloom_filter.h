#pragma once
// uBloomFilter: light above a threshold spreads into its surroundings. In pass PREFILTER (before
// filters that draw later, so other filters see the bloom's source as the scene was) the part of
// the scene above mBloomThrethold (in linear light) is taken at half the size, halved again and
// blurred at each level ("BloomTemp0"-"BloomTemp6", with "GlareTemp0"-"GlareTemp6" for the
// blurs' first halves); in the filter's own pass the levels are added over the frame, tinted by
// mBloomColor (its alpha the strength). mBloomDispersion widens the blurs; with mConeFilter the
// wide levels weigh less (a peaked, cone-like spread), without it all levels weigh the same.
// FilterQuality sets the number of levels and the taps of each blur (filter/filter_quality.h).
#include "filter/filter.h"
#include "filter/filter_texture.h"
#include "foundation/math_vector.h"

class uBloomFilter : public uFilter {
    RK_CLASS(uBloomFilter)

public:
    static constexpr u32 kLevels = 7;

    uBloomFilter();
    void draw(cDrawContext& context) override;
    void addProperties(RkPropertyList& list) override;

    f32 mBloomDispersion = 1.5f;
    f32 mBloomThrethold = 0.8f;
    RkVec4 mBloomColor{1.0f, 0.95f, 0.9f, 0.6f};
    bool mConeFilter = true;
    // The first level: the bloom image, for the tools.
    cTrans::Texture* bloomImage() const { return mBloom[0].texture(); }
    u32 levelsDrawn() const { return mLevelsDrawn; }

protected:
    void render(FilterDraw& draw) override;
    u32 keyPass() const override;

private:
    void prepare(FilterDraw& draw);
    void merge(FilterDraw& draw);

    bool mPreparing = false;
    u32 mLevelsDrawn = 0;
    FilterTexture mBloom[kLevels] = {
        {FilterTexture::POOL, "uBloomFilter", "BloomTemp0"}, {FilterTexture::POOL, "uBloomFilter", "BloomTemp1"},
        {FilterTexture::POOL, "uBloomFilter", "BloomTemp2"}, {FilterTexture::POOL, "uBloomFilter", "BloomTemp3"},
        {FilterTexture::POOL, "uBloomFilter", "BloomTemp4"}, {FilterTexture::POOL, "uBloomFilter", "BloomTemp5"},
        {FilterTexture::POOL, "uBloomFilter", "BloomTemp6"}};
    FilterTexture mGlare[kLevels] = {
        {FilterTexture::POOL, "uBloomFilter", "GlareTemp0"}, {FilterTexture::POOL, "uBloomFilter", "GlareTemp1"},
        {FilterTexture::POOL, "uBloomFilter", "GlareTemp2"}, {FilterTexture::POOL, "uBloomFilter", "GlareTemp3"},
        {FilterTexture::POOL, "uBloomFilter", "GlareTemp4"}, {FilterTexture::POOL, "uBloomFilter", "GlareTemp5"},
        {FilterTexture::POOL, "uBloomFilter", "GlareTemp6"}};
};
