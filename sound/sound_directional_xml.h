#pragma once
// The XML forms of the directional curves (resource folder):
//   rSoundDirectionalCurveXml ("sdc.xml", root "SoundDirectionalCurve"): mCurves, each
//     rSoundDirectionalCurveXml::Curve {mEnable, mZeroRadianValue, mPiRadianValue, mElements of
//     rSoundDirectionalCurveXml::Element {mAngle (0 ahead .. 1 behind, a fraction of pi),
//     mValue}}. The file stands for its first enabled curve, or for none.
//   rSoundDirectionalSetXml ("sds.xml", root "SoundDirectionalSet"): mCurveLists of
//     rSoundDirectionalSetXml::Curve {mID, mpDirectionalCurve (a curve file), mComment}. Loading
//     builds the set; convert() writes the "sds" file (each distinct curve file once; an mID whose
//     file has no curve keeps the factor 1).
#include <vector>

#include "foundation/string.h"
#include "sound/sound_curve_set.h"

class rSoundDirectionalCurveXml : public cResource {
    RK_CLASS(rSoundDirectionalCurveXml)

public:
    class Element : public RkObject {
        RK_CLASS(Element)
    public:
        void addProperties(RkPropertyList& list) override;
        f32 mAngle = 0.0f;
        f32 mValue = 1.0f;
    };
    class Curve : public RkObject {
        RK_CLASS(Curve)
    public:
        void addProperties(RkPropertyList& list) override;
        bool mEnable = true;
        f32 mZeroRadianValue = 1.0f;
        f32 mPiRadianValue = 1.0f;
        std::vector<RkObject*> mElements; // Element objects
    };

    rSoundDirectionalCurveXml() { mAttr = 0x0e; }
    ~rSoundDirectionalCurveXml() override;
    const char* getExtension() const override { return "sdc.xml"; }
    bool load(RkStream& stream) override;
    bool save(RkStream& stream) override;
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    // The first enabled curve; false when there is none.
    bool curve(SoundDirectionalCurveData& out) const;
    const std::string& lastError() const { return mError; }

    std::vector<RkObject*> mCurves; // Curve objects

private:
    std::string mError;
};

class rSoundDirectionalSetXml : public rSoundDirectionalSet {
    RK_CLASS(rSoundDirectionalSetXml)

public:
    class Curve : public RkObject {
        RK_CLASS(Curve)
    public:
        ~Curve() override;
        void addProperties(RkPropertyList& list) override;
        s32 mID = 0;
        rSoundDirectionalCurveXml* mpDirectionalCurve = nullptr;
        RkString mComment;
    };

    rSoundDirectionalSetXml() { mAttr = 0x0e; }
    ~rSoundDirectionalSetXml() override;
    const char* getExtension() const override { return "sds.xml"; }
    bool load(RkStream& stream) override;
    bool save(RkStream& stream) override;
    bool convert(RkStream& stream) override;
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    SoundDirectionalSetImage describe() const;

    std::vector<RkObject*> mCurveLists; // Curve objects
};
