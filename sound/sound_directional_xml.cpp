/*
 * Registers the XML directional-curve resources and implements their reading, checking, writing
 * and conversion. A curve file reads its object tree and reduces it through curve() to its first
 * enabled Curve, which load() checks alone in a SoundDirectionalSetImage. A set file's rows pair
 * an ID with a curve file. describe() builds the image, storing each distinct file's curve once;
 * load() encodes it for the base set's loadFile(), and convert() checks it and writes the bytes.
 * unload() deletes the read trees before each load and on destruction.
 */
#include "sound/sound_directional_xml.h"

#include <map>

#include "foundation/object_file.h"
#include "foundation/property_object_array.h"
#include "resource/resource_property.h"
#include "sound/sound_table_resource.h"

RK_REGISTER_CLASS(rSoundDirectionalCurveXml, cResource)
RK_REGISTER_CLASS(rSoundDirectionalCurveXml::Element, RkObject)
RK_REGISTER_CLASS(rSoundDirectionalCurveXml::Curve, RkObject)
RK_REGISTER_CLASS(rSoundDirectionalSetXml, rSoundDirectionalSet)
RK_REGISTER_CLASS(rSoundDirectionalSetXml::Curve, RkObject)

// ---- one curve file

void rSoundDirectionalCurveXml::Element::addProperties(RkPropertyList& list)
{
    list.add("mAngle", RK_PT_F32, &mAngle, this);
    list.add("mValue", RK_PT_F32, &mValue, this);
}

void rSoundDirectionalCurveXml::Curve::addProperties(RkPropertyList& list)
{
    list.add("mEnable", RK_PT_BOOL, &mEnable, this);
    list.add("mZeroRadianValue", RK_PT_F32, &mZeroRadianValue, this);
    list.add("mPiRadianValue", RK_PT_F32, &mPiRadianValue, this);
    // Elements are stored as plain RkObject pointers; curve() uses only those that cast to
    // Element.
    rkAddObjectArray<Curve, &Curve::mElements>(list, "mElements", this);
}

rSoundDirectionalCurveXml::~rSoundDirectionalCurveXml() { unload(); }

void rSoundDirectionalCurveXml::unload()
{
    // Curves and their elements, each once, however the text shared them.
    rkDeleteReachedObjects(this, [this](RkObject* o) -> std::vector<RkObject*>* {
        // The walk reaches mCurves from the resource and mElements from each Curve, and stops at
        // Elements.
        if (o == this)
            return &mCurves;
        auto* curve = rkCast<Curve>(o);
        return curve ? &curve->mElements : nullptr;
    });
}

void rSoundDirectionalCurveXml::addProperties(RkPropertyList& list)
{
    rkAddObjectArray<rSoundDirectionalCurveXml, &rSoundDirectionalCurveXml::mCurves>(list, "mCurves", this);
}

bool rSoundDirectionalCurveXml::load(RkStream& stream)
{
    // Clears the previous text's curves so a reload starts empty.
    unload();
    std::string error;
    if (!rkReadObjectFile(stream, this, RkObjectFileMode::Scene, &error)) {
        // Drops whatever part of the tree the failed read built.
        unload();
        return soundTableRefuse(*this, mError, "the text cannot be read: " + error);
    }
    SoundDirectionalCurveData c;
    // A file without an enabled curve stands for none and is accepted unchecked.
    if (curve(c)) {
        // The curve goes into an otherwise empty image so the set's check rules apply to the
        // single file.
        SoundDirectionalSetImage check{{}, {c}};
        if (!check.check(error)) {
            unload();
            return soundTableRefuse(*this, mError, error);
        }
    }
    // Success also clears the reason from an earlier failed load.
    mError.clear();
    return true;
}

bool rSoundDirectionalCurveXml::save(RkStream& stream)
{
    return rkWriteObjectFile(stream, "SoundDirectionalCurve", this, RkObjectFileMode::Scene);
}

bool rSoundDirectionalCurveXml::curve(SoundDirectionalCurveData& out) const
{
    // The first enabled Curve in mCurves wins; any later enabled ones are ignored.
    for (RkObject* object : mCurves) {
        const auto* c = rkCast<Curve>(object);
        if (!c || !c->mEnable)
            continue;
        // Each element's mAngle becomes a point position, in text order.
        out = {c->mZeroRadianValue, c->mPiRadianValue, {}};
        for (RkObject* e : c->mElements)
            if (const auto* element = rkCast<Element>(e))
                out.points.push_back({element->mAngle, element->mValue});
        return true;
    }
    return false;
}

// ---- the set

rSoundDirectionalSetXml::Curve::~Curve() { soundRelease(mpDirectionalCurve); }

void rSoundDirectionalSetXml::Curve::addProperties(RkPropertyList& list)
{
    // IDs here are 32-bit, unlike the 16-bit IDs of the distance-curve rows.
    list.add("mID", RK_PT_S32, &mID, this);
    rkAddResourceMember(list, "mpDirectionalCurve", &mpDirectionalCurve, this);
    list.add("mComment", RK_PT_STRING, &mComment, this);
}

rSoundDirectionalSetXml::~rSoundDirectionalSetXml() { unload(); }

void rSoundDirectionalSetXml::unload()
{
    // Only the rows are deleted; each row's destructor releases its curve file.
    rkDeleteReachedObjects(this, [this](RkObject* o) { return o == this ? &mCurveLists : nullptr; });
    rSoundDirectionalSet::unload();
}

void rSoundDirectionalSetXml::addProperties(RkPropertyList& list)
{
    rkAddObjectArray<rSoundDirectionalSetXml, &rSoundDirectionalSetXml::mCurveLists>(list, "mCurveLists", this);
}

SoundDirectionalSetImage rSoundDirectionalSetXml::describe() const
{
    SoundDirectionalSetImage image;
    std::map<const rSoundDirectionalCurveXml*, s32> indices;
    for (RkObject* object : mCurveLists) {
        const auto* pair = rkCast<Curve>(object);
        if (!pair)
            continue;
        s32 index = -1;
        SoundDirectionalCurveData curve;
        // The lookup runs before curve(), so a repeated file reuses its slot without rebuilding.
        // Files without a curve, and null files, never enter the map and give -1 each time.
        if (auto found = indices.find(pair->mpDirectionalCurve); found != indices.end()) {
            index = found->second;
        } else if (pair->mpDirectionalCurve && pair->mpDirectionalCurve->curve(curve)) {
            image.curves.push_back(std::move(curve));
            index = indices[pair->mpDirectionalCurve] = s32(image.curves.size() - 1);
        }
        // Every Curve row adds a pair, including rows whose index is -1.
        image.pairs.push_back({pair->mID, index});
    }
    return image;
}

bool rSoundDirectionalSetXml::load(RkStream& stream)
{
    unload();
    std::string error;
    if (!rkReadObjectFile(stream, this, RkObjectFileMode::Scene, &error)) {
        unload();
        return soundTableRefuse(*this, mError, "the text cannot be read: " + error);
    }
    // Unlike convert(), no image.check() runs here; the encoded bytes go straight to loadFile(),
    // whose result is returned.
    return loadFile(encodeSoundDirectionalSetFile(describe()));
}

bool rSoundDirectionalSetXml::save(RkStream& stream)
{
    return rkWriteObjectFile(stream, "SoundDirectionalSet", this, RkObjectFileMode::Scene);
}

bool rSoundDirectionalSetXml::convert(RkStream& stream)
{
    const SoundDirectionalSetImage image = describe();
    std::string error;
    if (!image.check(error))
        return soundTableRefuse(*this, mError, error);
    const std::vector<u8> bytes = encodeSoundDirectionalSetFile(image);
    // True only when every byte was written.
    return stream.write(bytes.data(), bytes.size()) == bytes.size();
}
