#pragma once
// Weighted choices between request numbers (rSoundRandom, "srd" files, srd_format.h; its XML
// form rSoundRandomXml, "srd.xml", root "SoundRandom").
//
// A pick draws r = (next number of the shared Mersenne Twister mod 100) + 1 and walks the 16
// pairs adding up their percentages; the first pair at which the sum reaches r is chosen (a sum
// that never reaches r draws again). Outside simple mode a pick never repeats the last one --
// unless no other request number can be picked at all, when it does (instead of drawing forever).
#include <string>
#include <vector>

#include "foundation/string.h"
#include "resource/resource.h"
#include "sound/srd_format.h"

class rSoundRandom : public cResource {
    RK_CLASS(rSoundRandom)

public:
    rSoundRandom() { mAttr = 0x10; }
    const char* getExtension() const override { return "srd"; }
    bool load(RkStream& stream) override;
    void unload() override { mEntries.clear(); }

    // The request number entry `randomNo` picks; false when there is no such entry.
    bool pick(u32 randomNo, u32& requestNo);

    const std::vector<SoundRandomEntry>& entries() const { return mEntries; }
    const std::string& lastError() const { return mError; }

protected:
    bool loadFile(const std::vector<u8>& bytes);
    std::string mError;

private:
    std::vector<SoundRandomEntry> mEntries;
};

// One pick from `entry` (above), remembered in its last pick.
u32 soundRandomPick(SoundRandomEntry& entry);

class rSoundRandomXml : public rSoundRandom {
    RK_CLASS(rSoundRandomXml)

public:
    class ElementData : public RkObject {
        RK_CLASS(ElementData)
    public:
        void addProperties(RkPropertyList& list) override;
        u32 mRandomReqNo[srd::kPairs] = {};
        u32 mPercent[srd::kPairs] = {};
        u32 mReqNo = 0;
        RkString mNote;
        RkString mComment;
        u32 mTotal = 0; // the percentages' sum, for the editor
        bool mIsSimpleRandomMode = false;
    };

    rSoundRandomXml() { mAttr = 0x0e; }
    ~rSoundRandomXml() override;
    const char* getExtension() const override { return "srd.xml"; }
    bool load(RkStream& stream) override;
    bool save(RkStream& stream) override;
    bool convert(RkStream& stream) override;
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    std::vector<SoundRandomEntry> describe() const;

    std::vector<RkObject*> mElementList; // ElementData objects
};
