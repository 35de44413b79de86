/*
 * Reads and writes the curve as an XML object file, with mCurve as its one property; a failed read
 * puts the earlier curve back and prints the path and the error.
 */
#include "filter/curve_resource.h"

#include <cstdio>

#include "foundation/object_file.h"
#include "foundation/property.h"

RK_REGISTER_CLASS(rCurveXml, cResource)

bool rCurveXml::load(RkStream& stream)
{
    // This copy lets a failed read leave mCurve as it was.
    const RkHermiteCurve before = mCurve;
    if (rkReadObjectFile(stream, this, RkObjectFileMode::Scene, &mError))
        return true;
    mCurve = before;
    std::fprintf(stderr, "rCurveXml %s: %s\n", mPath, mError.c_str());
    return false;
}

bool rCurveXml::save(RkStream& stream) { return rkWriteObjectFile(stream, "Curve", this, RkObjectFileMode::Scene); }

void rCurveXml::addProperties(RkPropertyList& list) { list.add("mCurve", RK_PT_HERMITECURVE, &mCurve, this); }
