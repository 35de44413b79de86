#pragma once
// A speaker set for multichannel sources, XML only (rSoundSpeakerSetXml, "sss.xml" in the
// resource folder, root "SoundSpeakerSet"): mCoordinate (0 listener space, 1 world, 2 relative
// to the voice), mSpeakerSetting (1 mono, 2 stereo, 3 six channels), mSpeakerPosition (six
// vector3), mSpeakerOrientation (six vector3, degrees about x, y, z) and mpDirectionalCurve (six
// directional curve files, or none). Request tables that name it carry it as speaker tables.
#include "foundation/math_vector.h"
#include "sound/sound_directional_xml.h"
#include "sound/sound_speaker_tables.h"

class rSoundSpeakerSetXml : public cResource {
    RK_CLASS(rSoundSpeakerSetXml)

public:
    rSoundSpeakerSetXml() { mAttr = 0x0e; }
    ~rSoundSpeakerSetXml() override { unload(); }
    const char* getExtension() const override { return "sss.xml"; }
    bool load(RkStream& stream) override;
    bool save(RkStream& stream) override;
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    // The channel count of the setting: 1, 2 or 6; 0 for a setting outside 1..3.
    u32 channels() const;
    // Appends this set to `tables` (orientations in radians), each directional curve file once:
    // `files` lists the curve files already in the tables, in the order of their curves.
    void appendTo(SoundSpeakerTables& tables, std::vector<const rSoundDirectionalCurveXml*>& files) const;
    const std::string& lastError() const { return mError; }

    u32 mCoordinate = 0;
    u32 mSpeakerSetting = 1;
    RkVec3 mSpeakerPosition[6];
    RkVec3 mSpeakerOrientation[6];
    rSoundDirectionalCurveXml* mpDirectionalCurve[6] = {};

private:
    std::string mError;
};

// Gathers the speaker sets a request table names into its speaker tables, each set and each
// directional curve file once.
class SoundSpeakerTableBuilder {
public:
    explicit SoundSpeakerTableBuilder(SoundSpeakerTables& tables) : mTables(tables) {}
    // The set's index in the tables; -1 for none.
    s32 indexOf(const rSoundSpeakerSetXml* set);

private:
    SoundSpeakerTables& mTables;
    std::vector<const rSoundSpeakerSetXml*> mSets;
    std::vector<const rSoundDirectionalCurveXml*> mCurveFiles;
};
