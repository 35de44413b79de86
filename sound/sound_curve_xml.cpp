/*
 * Registers the XML distance-curve resources and implements how they are read, checked, written
 * and turned into curve-set data. A curve file reads its object tree, then curve() reduces it to
 * its first enabled Curve, which load() checks by placing it alone in a SoundCurveSetImage. A set
 * file holds rows that point at curve files. describe() turns those rows into an image that stores
 * each distinct file's curve once; load() encodes that image and passes it to the base set's
 * loadFile(), and convert() writes the same bytes to a stream. unload() deletes the trees read
 * from text before each load and on destruction.
 */
#include "sound/sound_curve_xml.h"

#include <map>

#include "foundation/object_file.h"
#include "foundation/property_object_array.h"
#include "resource/resource_property.h"
#include "sound/sound_table_resource.h"

RK_REGISTER_CLASS(rSoundCurveXml, cResource)
RK_REGISTER_CLASS(rSoundCurveXml::Element, RkObject)
RK_REGISTER_CLASS(rSoundCurveXml::Curve, RkObject)
RK_REGISTER_CLASS(rSoundCurveSetXml, rSoundCurveSet)
RK_REGISTER_CLASS(rSoundCurveSetXml::BasicCurves, RkObject)

// ---- one curve file

void rSoundCurveXml::Element::addProperties(RkPropertyList& list)
{
    list.add("mDistance", RK_PT_F32, &mDistance, this);
    list.add("mValue", RK_PT_F32, &mValue, this);
}

void rSoundCurveXml::Curve::addProperties(RkPropertyList& list)
{
    list.add("mEnable", RK_PT_BOOL, &mEnable, this);
    list.add("mMaxDistance", RK_PT_F32, &mMaxDistance, this);
    list.add("mMinValue", RK_PT_F32, &mMinValue, this);
    list.add("mMaxValue", RK_PT_F32, &mMaxValue, this);
    // Elements are kept as plain RkObject pointers, so curve() skips any entry that does not cast
    // to Element.
    rkAddObjectArray<Curve, &Curve::mElements>(list, "mElements", this);
}

rSoundCurveXml::~rSoundCurveXml() { unload(); }

void rSoundCurveXml::unload()
{
    // Curves and their elements, each once, however the text shared them.
    rkDeleteReachedObjects(this, [this](RkObject* o) -> std::vector<RkObject*>* {
        // The walk goes from the resource to mCurves and from each Curve to mElements; Elements
        // and anything else return nullptr, so the walk ends there.
        if (o == this)
            return &mCurves;
        auto* curve = rkCast<Curve>(o);
        return curve ? &curve->mElements : nullptr;
    });
}

void rSoundCurveXml::addProperties(RkPropertyList& list)
{
    rkAddObjectArray<rSoundCurveXml, &rSoundCurveXml::mCurves>(list, "mCurves", this);
}

bool rSoundCurveXml::load(RkStream& stream)
{
    // Clearing first keeps a reload from adding to the curves of the previous text.
    unload();
    std::string error;
    if (!rkReadObjectFile(stream, this, RkObjectFileMode::Scene, &error)) {
        // A failed read can leave part of a tree built, so it is deleted before refusing.
        unload();
        return soundTableRefuse(*this, mError, "the text cannot be read: " + error);
    }
    SoundDistanceCurve c;
    // A file with no enabled curve is accepted unchecked, since it stands for no curve at all.
    if (curve(c)) {
        // Putting the one curve into an otherwise empty image lets the set's own check rules judge
        // a single file.
        SoundCurveSetImage check{{}, {c}};
        if (!check.check(error)) {
            unload();
            return soundTableRefuse(*this, mError, error);
        }
    }
    // Success also clears the reason left by an earlier failed load.
    mError.clear();
    return true;
}

bool rSoundCurveXml::save(RkStream& stream)
{
    return rkWriteObjectFile(stream, "SoundCurve", this, RkObjectFileMode::Scene);
}

bool rSoundCurveXml::curve(SoundDistanceCurve& out) const
{
    // The order of mCurves decides the result: for curves [disabled A, enabled B, enabled C], B is
    // returned and C is ignored.
    for (RkObject* object : mCurves) {
        const auto* c = rkCast<Curve>(object);
        if (!c || !c->mEnable)
            continue;
        // Assigning with empty points drops anything left in out; elements are then appended in
        // text order, without sorting.
        out = {c->mMaxDistance, c->mMinValue, c->mMaxValue, {}};
        for (RkObject* e : c->mElements)
            if (const auto* element = rkCast<Element>(e))
                out.points.push_back({element->mDistance, element->mValue});
        return true;
    }
    return false;
}

// ---- the set

rSoundCurveSetXml::BasicCurves::~BasicCurves()
{
    soundRelease(mpVolumeCurve);
    soundRelease(mpEffectSendCurve);
    soundRelease(mpLFECurve);
}

void rSoundCurveSetXml::BasicCurves::addProperties(RkPropertyList& list)
{
    list.add("mID", RK_PT_S16, &mID, this);
    rkAddResourceMember(list, "mpVolumeCurve", &mpVolumeCurve, this);
    rkAddResourceMember(list, "mpEffectSendCurve", &mpEffectSendCurve, this);
    rkAddResourceMember(list, "mpLFECurve", &mpLFECurve, this);
    list.add("mComment", RK_PT_STRING, &mComment, this);
}

rSoundCurveSetXml::~rSoundCurveSetXml() { unload(); }

void rSoundCurveSetXml::unload()
{
    // Only the rows are deleted; the curve files they point at are released by each row's
    // destructor rather than reached by this walk.
    rkDeleteReachedObjects(this, [this](RkObject* o) { return o == this ? &mCurveLists : nullptr; });
    rSoundCurveSet::unload();
}

void rSoundCurveSetXml::addProperties(RkPropertyList& list)
{
    rkAddObjectArray<rSoundCurveSetXml, &rSoundCurveSetXml::mCurveLists>(list, "mCurveLists", this);
}

bool rSoundCurveSetXml::describe(SoundCurveSetImage& image, std::string& error) const
{
    image = {};
    // Maps each curve file to its slot in image.curves, so a file shared by several rows is stored
    // once.
    std::map<const rSoundCurveXml*, s16> indices;
    auto indexOf = [&](const rSoundCurveXml* file) -> s16 {
        SoundDistanceCurve curve;
        // A null file, or one without an enabled curve, gives -1. curve() runs before the lookup,
        // so a repeated file rebuilds its curve each time.
        if (!file || !file->curve(curve))
            return -1;
        auto found = indices.find(file);
        if (found != indices.end())
            return found->second;
        // Indices must fit s16. Once 0x7FFF (32767) curves are stored, a new file gets -1 and the
        // check below refuses the whole set. The last index that can be handed out is 32766.
        if (image.curves.size() == 0x7FFF)
            return -1;
        image.curves.push_back(std::move(curve));
        return indices[file] = s16(image.curves.size() - 1);
    };
    // Rows keep their list order; objects that are not BasicCurves add no row.
    for (RkObject* object : mCurveLists)
        if (const auto* row = rkCast<BasicCurves>(object))
            image.rows.push_back({row->mID, indexOf(row->mpVolumeCurve), indexOf(row->mpEffectSendCurve),
                                  indexOf(row->mpLFECurve)});
    if (image.curves.size() == 0x7FFF) {
        error = "more than 32766 curves";
        return false;
    }
    // Every other rule is left to the image's own check.
    return image.check(error);
}

bool rSoundCurveSetXml::load(RkStream& stream)
{
    unload();
    std::string error;
    if (!rkReadObjectFile(stream, this, RkObjectFileMode::Scene, &error)) {
        unload();
        return soundTableRefuse(*this, mError, "the text cannot be read: " + error);
    }
    SoundCurveSetImage image;
    if (!describe(image, error))
        return soundTableRefuse(*this, mError, error);
    // The text form is encoded to the binary curve-set layout and loaded through the same
    // loadFile() path, whose result is returned.
    return loadFile(encodeSoundCurveSetFile(image));
}

bool rSoundCurveSetXml::save(RkStream& stream)
{
    return rkWriteObjectFile(stream, "SoundCurveSet", this, RkObjectFileMode::Scene);
}

bool rSoundCurveSetXml::convert(RkStream& stream)
{
    SoundCurveSetImage image;
    std::string error;
    if (!describe(image, error))
        return soundTableRefuse(*this, mError, error);
    const std::vector<u8> bytes = encodeSoundCurveSetFile(image);
    // True only when every byte was written.
    return stream.write(bytes.data(), bytes.size()) == bytes.size();
}
