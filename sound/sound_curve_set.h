#pragma once
// Gains by distance (rSoundCurveSet, "scs" files, scs_format.h) and by direction
// (rSoundDirectionalSet, "sds" files, sds_format.h): the sound system holds one of each and reads
// them through SoundDistanceCurves and SoundDirectionalCurves.
//
// A voice's curve ids are row numbers of the curve set: the volume factor comes from the volume
// curve of row mVolumeCurveID, and so on; an id of -1, a row beyond the table or a row without
// that curve gives 1. Directional factors come from the curve of the pair whose mID is the voice's
// directional curve id; no such pair, or a pair without a curve, gives 1.
#include <string>
#include <vector>

#include "resource/resource.h"
#include "sound/scs_format.h"
#include "sound/sds_format.h"

class rSoundCurveSet : public cResource, public SoundDistanceCurves {
    RK_CLASS(rSoundCurveSet)

public:
    rSoundCurveSet() { mAttr = 0x12; }
    const char* getExtension() const override { return "scs"; }
    bool load(RkStream& stream) override;
    void unload() override { mImage = {}; }

    f32 volumeFactor(s32 id, f32 distance) const override { return factor(id, 0, distance); }
    f32 effectFactor(s32 id, f32 distance) const override { return factor(id, 1, distance); }
    f32 lowFrequencyFactor(s32 id, f32 distance) const override { return factor(id, 2, distance); }

    const SoundCurveSetImage& image() const { return mImage; }
    const std::string& lastError() const { return mError; }

protected:
    // Takes a checked file's content; false (with lastError) when it fails the checks.
    bool loadFile(const std::vector<u8>& bytes);
    std::string mError;

private:
    f32 factor(s32 id, u32 which, f32 distance) const;
    SoundCurveSetImage mImage;
};

class rSoundDirectionalSet : public cResource, public SoundDirectionalCurves {
    RK_CLASS(rSoundDirectionalSet)

public:
    rSoundDirectionalSet() { mAttr = 0x12; }
    const char* getExtension() const override { return "sds"; }
    bool load(RkStream& stream) override;
    void unload() override { mImage = {}; }

    f32 directionalFactor(s32 id, f32 position) const override;

    const SoundDirectionalSetImage& image() const { return mImage; }
    const std::string& lastError() const { return mError; }

protected:
    bool loadFile(const std::vector<u8>& bytes);
    std::string mError;

private:
    SoundDirectionalSetImage mImage;
};
