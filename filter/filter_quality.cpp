/*
 * Picks quality rows from the shader system's settings: filter quality 0 is LOW and any other
 * value is HIGH. Motion blur quality is clamped into 0 to 3.
 */
#include "filter/filter_quality.h"

#include <algorithm>

#include "render/shader_system.h"

const FilterQualityLevel& filterQualityLevel()
{
    const s32 q = sShader::sInstance ? sShader::sInstance->filterQuality() : 1;
    return kFilterQualityLevels[q == 0 ? 0 : 1];
}

const MotionBlurQualityLevel& motionBlurQualityLevel()
{
    const s32 q = sShader::sInstance ? sShader::sInstance->motionBlurQuality() : 1;
    return kMotionBlurQualityLevels[std::clamp(q, 0, 3)];
}
