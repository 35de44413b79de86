/*
 * Fetches filter data through the resource system when one exists and gives references back.
 * Without one, each function returns null or the straight line, or does nothing.
 */
#include "filter/filter_data.h"

#include "filter/curve_resource.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_system.h"

rTexture* filterDataTexture(const char* path)
{
    sResource* resources = sResource::sInstance;
    return resources ? resources->get<rTexture>(path, sResource::REQ_LOAD) : nullptr;
}

RkHermiteCurve filterDefaultAdjustCurve()
{
    sResource* resources = sResource::sInstance;
    rCurveXml* curve = resources ? resources->get<rCurveXml>(kDefaultAdjustCurvePath, sResource::REQ_LOAD) : nullptr;
    if (!curve)
        return RkHermiteCurve::identity();
    // The values are copied out before the reference is released, so the caller never holds the
    // resource.
    const RkHermiteCurve values = curve->mCurve;
    resources->release(curve);
    return values;
}

void filterRelease(cResource* resource)
{
    if (resource && sResource::sInstance)
        sResource::sInstance->release(resource);
}
