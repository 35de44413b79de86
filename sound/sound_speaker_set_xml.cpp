/*
 * A speaker set loaded from XML, which load accepts only if it would also pass as speaker tables.
 * load reads the object file, checks the speaker setting, then builds throwaway tables from this
 * set alone with appendTo and runs their check. appendTo flattens a set into shared tables: one
 * set row, one speaker row per channel, and each curve file's points once.
 * SoundSpeakerTableBuilder finds sets by pointer and passes its own list of curve files, so curves
 * shared between sets are stored once.
 */
#include "sound/sound_speaker_set_xml.h"

#include <algorithm>
#include <cmath>

#include "foundation/object_file.h"
#include "resource/resource_property.h"
#include "sound/sound_table_resource.h"

RK_REGISTER_CLASS(rSoundSpeakerSetXml, cResource)

void rSoundSpeakerSetXml::unload()
{
    // Releases the curve held in each of the six slots.
    for (rSoundDirectionalCurveXml*& curve : mpDirectionalCurve)
        soundRelease(curve);
}

void rSoundSpeakerSetXml::addProperties(RkPropertyList& list)
{
    list.add("mCoordinate", RK_PT_U32, &mCoordinate, this);
    list.add("mSpeakerSetting", RK_PT_U32, &mSpeakerSetting, this);
    list.addArray("mSpeakerPosition", RK_PT_VECTOR3, 0, this, mSpeakerPosition, 6);
    list.addArray("mSpeakerOrientation", RK_PT_VECTOR3, 0, this, mSpeakerOrientation, 6);
    if (RkProperty* curves = list.addArray("mpDirectionalCurve", rkResourcePropertyType(), 0, this, mpDirectionalCurve, 6))
        curves->p3 = &rSoundDirectionalCurveXml::sClassInfo;
}

u32 rSoundSpeakerSetXml::channels() const
{
    // Setting 1 gives 1 channel, 2 gives 2, 3 gives 6; any other gives 0.
    return mSpeakerSetting == 1 ? 1 : mSpeakerSetting == 2 ? 2 : mSpeakerSetting == 3 ? 6 : 0;
}

bool rSoundSpeakerSetXml::load(RkStream& stream)
{
    unload();
    std::string error;
    // A failed read unloads, releasing any curves read before the failure.
    if (!rkReadObjectFile(stream, this, RkObjectFileMode::Scene, &error)) {
        unload();
        return soundTableRefuse(*this, mError, "the text cannot be read: " + error);
    }
    if (channels() == 0) {
        unload();
        return soundTableRefuse(*this, mError,
                                "speaker setting " + std::to_string(mSpeakerSetting) + " (1 mono, 2 stereo, 3 six channels)");
    }
    // A fresh table set and an empty file list, so the check sees only this set.
    SoundSpeakerTables check;
    std::vector<const rSoundDirectionalCurveXml*> files;
    appendTo(check, files);
    if (!check.check(error)) {
        unload();
        return soundTableRefuse(*this, mError, error);
    }
    mError.clear();
    return true;
}

bool rSoundSpeakerSetXml::save(RkStream& stream)
{
    return rkWriteObjectFile(stream, "SoundSpeakerSet", this, RkObjectFileMode::Scene);
}

void rSoundSpeakerSetXml::appendTo(SoundSpeakerTables& tables, std::vector<const rSoundDirectionalCurveXml*>& files) const
{
    constexpr f32 kRadians = 3.14159265358979f / 180.0f;
    // At least one speaker is appended even for a setting with 0 channels; load refuses those
    // settings before it gets here.
    const u32 count = std::max(channels(), 1u);
    // The set row records the index of its first speaker, so its speakers follow contiguously from
    // there.
    tables.sets.push_back({mCoordinate, count, u32(tables.speakers.size())});
    for (u32 k = 0; k < count; ++k) {
        SoundSpeakerTables::Speaker speaker;
        speaker.position = mSpeakerPosition[k];
        const RkVec3& o = mSpeakerOrientation[k];
        // Degrees to radians: 90 becomes about 1.5708.
        speaker.orientation = RkVec3(o.x * kRadians, o.y * kRadians, o.z * kRadians);
        const rSoundDirectionalCurveXml* file = mpDirectionalCurve[k];
        SoundDirectionalCurveData curve;
        // A missing curve file, or one whose curve() fails, leaves the speaker's curve at its
        // default.
        if (file && file->curve(curve)) {
            auto known = std::find(files.begin(), files.end(), file);
            if (known == files.end()) {
                files.push_back(file);
                // files and tables.curves grow together, so a file's position in files is its
                // curve index; this holds only if both started with matching entries.
                tables.curves.push_back({curve.zeroValue, curve.piValue, u32(tables.points.size()), u32(curve.points.size())});
                tables.points.insert(tables.points.end(), curve.points.begin(), curve.points.end());
                known = files.end() - 1;
            }
            speaker.curve = u32(known - files.begin());
        }
        tables.speakers.push_back(speaker);
    }
}

// The index is the set's position in mSets, which matches its row in the tables only when the
// builder's tables started empty; a set seen before is not appended again.
s32 SoundSpeakerTableBuilder::indexOf(const rSoundSpeakerSetXml* set)
{
    if (!set)
        return -1;
    auto known = std::find(mSets.begin(), mSets.end(), set);
    if (known != mSets.end())
        return s32(known - mSets.begin());
    mSets.push_back(set);
    set->appendTo(mTables, mCurveFiles);
    return s32(mSets.size() - 1);
}
