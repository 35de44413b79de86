#pragma once
// An editable curve ("crv.xml" in the resource folder): eight points of a monotone curve in the
// engine's XML object form, such as the default adjust curve of tone mapping:
//
//   <class name="Curve" type="rCurveXml" id="0">
//     <hermitecurve name="mCurve" x0="0" y0="0" x1="0.15" y1="0.1" ... x7="1" y7="1"/>
//   </class>
#include <string>

#include "foundation/math_hermite_curve.h"
#include "resource/resource.h"

class rCurveXml : public cResource {
    RK_CLASS(rCurveXml)

public:
    rCurveXml() { mAttr = 0x0f; }
    const char* getExtension() const override { return "crv.xml"; }
    // False (with lastError) when the text cannot be read.
    bool load(RkStream& stream) override;
    bool save(RkStream& stream) override;
    void addProperties(RkPropertyList& list) override;
    const std::string& lastError() const { return mError; }

    RkHermiteCurve mCurve = RkHermiteCurve::identity();

private:
    std::string mError;
};
