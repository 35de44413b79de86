#pragma once
// A sound package (rSoundPackage, "spc" files, spc_format.h): programs and splits -- volume,
// pitch, ADSR envelope -- and the ADPCM sources they play, whose headers and data the package
// holds. Its XML form rSoundPackageXml ("spc.xml", root "SoundPackage") lists the programs and
// splits, each split naming its source file; loading it stops the voices that use the package
// and copies the sources' data in.
#include <memory>
#include <string>
#include <vector>

#include "foundation/string.h"
#include "resource/resource.h"
#include "sound/sound_source_adpcm.h"
#include "sound/spc_format.h"

class rSoundPackage : public cResource {
    RK_CLASS(rSoundPackage)

public:
    struct Split {
        const SoundPackageProgram* program = nullptr;
        const SoundPackageSplit* split = nullptr;
        rSoundSourceADPCM* source = nullptr; // null for a split without (or with an empty) source
    };

    rSoundPackage() { mAttr = 0x12; }
    ~rSoundPackage() override { clear(); }
    const char* getExtension() const override { return "spc"; }
    bool load(RkStream& stream) override;
    void unload() override { clear(); }

    // Split `splitNo` of program `programNo` (by mProgramID, then mSplitID among the program's
    // splits); false when there is none.
    bool find(s32 programNo, s32 splitNo, Split& out) const;

    const std::vector<SoundPackageProgram>& programs() const { return mLayout.programs; }
    const std::vector<SoundPackageSplit>& splits() const { return mLayout.splits; }
    u32 sourceCount() const { return u32(mSources.size()); }
    // Null for an absent or empty source.
    rSoundSourceADPCM* source(u32 index) const { return index < mSources.size() ? mSources[index] : nullptr; }
    const std::string& lastError() const { return mError; }

protected:
    // Takes a package file (the package keeps the bytes its sources play from).
    bool loadFile(std::vector<u8> bytes);
    void clear();
    std::string mError;

private:
    std::vector<u8> mFile;
    SoundPackageLayout mLayout;
    std::vector<rSoundSourceADPCM*> mSources; // owned, one reference each
};

class rSoundPackageXml : public rSoundPackage {
    RK_CLASS(rSoundPackageXml)

public:
    class ProgramData : public RkObject {
        RK_CLASS(ProgramData)
    public:
        void addProperties(RkPropertyList& list) override;
        u32 mProgramID = 0;
        u32 mVolume = 127;
        s32 mPitch = 0;
        RkString mComment;
    };
    class SplitData : public RkObject {
        RK_CLASS(SplitData)
    public:
        ~SplitData() override;
        void addProperties(RkPropertyList& list) override;
        u32 mProgramID = 0;
        u32 mSplitID = 0;
        u32 mVolume = 127;
        s32 mPitch = 0;
        u32 mAttackTime = 0;
        u32 mDecayTime = 0;
        s32 mSustainTime = 0;
        s32 mSustainLevel = 0;
        u32 mReleaseTime = 0;
        u32 mFlangingTimer = 0;
        rSoundSourceADPCM* mpSource = nullptr;
        RkString mComment;
    };

    rSoundPackageXml() { mAttr = 0x0e; }
    ~rSoundPackageXml() override;
    const char* getExtension() const override { return "spc.xml"; }
    bool load(RkStream& stream) override;
    bool save(RkStream& stream) override;
    bool convert(RkStream& stream) override;
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    // The "spc" file of the lists (each distinct source once, in the order the splits name them;
    // a program's split count is the number of splits with its mProgramID); false with the reason.
    bool encode(std::vector<u8>& out, std::string& error) const;

    std::vector<RkObject*> mProgramList; // ProgramData objects
    std::vector<RkObject*> mSplitList;   // SplitData objects
};
