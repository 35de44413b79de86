#pragma once
// The XML forms of the distance curves (resource folder):
//   rSoundCurveXml ("scv.xml", root "SoundCurve"): mCurves, each rSoundCurveXml::Curve {mEnable,
//     mMaxDistance, mMinValue, mMaxValue, mElements of rSoundCurveXml::Element {mDistance (a
//     fraction of the maximum distance, 0..1), mValue}}. The curve the file stands for is its
//     first enabled one; a file without one stands for no curve (factor 1).
//   rSoundCurveSetXml ("scs.xml", root "SoundCurveSet"): mCurveLists of
//     rSoundCurveSetXml::BasicCurves {mID, mpVolumeCurve, mpEffectSendCurve, mpLFECurve (curve
//     files), mComment}; the rows of the curve set in order. Loading it builds the set it
//     describes; convert() writes the "scs" file (each distinct curve file once).
#include <vector>

#include "foundation/string.h"
#include "sound/sound_curve_set.h"

class rSoundCurveXml : public cResource {
    RK_CLASS(rSoundCurveXml)

public:
    class Element : public RkObject {
        RK_CLASS(Element)
    public:
        void addProperties(RkPropertyList& list) override;
        f32 mDistance = 0.0f;
        f32 mValue = 1.0f;
    };
    class Curve : public RkObject {
        RK_CLASS(Curve)
    public:
        void addProperties(RkPropertyList& list) override;
        bool mEnable = true;
        f32 mMaxDistance = 1.0f;
        f32 mMinValue = 1.0f;
        f32 mMaxValue = 1.0f;
        std::vector<RkObject*> mElements; // Element objects
    };

    rSoundCurveXml() { mAttr = 0x0e; }
    ~rSoundCurveXml() override;
    const char* getExtension() const override { return "scv.xml"; }
    bool load(RkStream& stream) override;
    bool save(RkStream& stream) override;
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    // The first enabled curve; false when there is none.
    bool curve(SoundDistanceCurve& out) const;
    const std::string& lastError() const { return mError; }

    std::vector<RkObject*> mCurves; // Curve objects

private:
    std::string mError;
};

class rSoundCurveSetXml : public rSoundCurveSet {
    RK_CLASS(rSoundCurveSetXml)

public:
    class BasicCurves : public RkObject {
        RK_CLASS(BasicCurves)
    public:
        ~BasicCurves() override;
        void addProperties(RkPropertyList& list) override;
        s16 mID = 0;
        rSoundCurveXml* mpVolumeCurve = nullptr;
        rSoundCurveXml* mpEffectSendCurve = nullptr;
        rSoundCurveXml* mpLFECurve = nullptr;
        RkString mComment;
    };

    rSoundCurveSetXml() { mAttr = 0x0e; }
    ~rSoundCurveSetXml() override;
    const char* getExtension() const override { return "scs.xml"; }
    bool load(RkStream& stream) override;
    bool save(RkStream& stream) override;
    bool convert(RkStream& stream) override;
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    // The set the rows describe; false with the reason when it cannot be a curve set.
    bool describe(SoundCurveSetImage& out, std::string& error) const;

    std::vector<RkObject*> mCurveLists; // BasicCurves objects
};
