#pragma once
// A request table (rSoundRequest, "srq" files, srq_format.h): numbered entries that say what
// to play (program and split of a package), how loud, where and how it competes. Loading requests
// every package an entry names and the random table, and resolves the speaker sets.
//
// Its XML form rSoundRequestXml ("srq.xml", root "SoundRequest"): mpRandomRequestTable and
// mElementList of rSoundRequestXml::ElementData (the entry's members plus mNote, mComment,
// mpPackage and mpSpeakerSet). Loading it stops every voice of the table; convert() writes the
// "srq" file: each distinct package once, the speaker sets as speaker tables.
#include <string>
#include <vector>

#include "foundation/string.h"
#include "sound/sound_package.h"
#include "sound/sound_random.h"
#include "sound/sound_speaker_set_xml.h"
#include "sound/srq_format.h"

class rSoundRequest : public cResource {
    RK_CLASS(rSoundRequest)

public:
    rSoundRequest() { mAttr = 0x12; }
    ~rSoundRequest() override { clear(); }
    const char* getExtension() const override { return "srq"; }
    bool load(RkStream& stream) override;
    void unload() override { clear(); }

    // The entry with request number `reqNo` (the first); null when none.
    const SoundEffectRequestEntry* find(s32 reqNo) const;
    // What an entry names; null for none (or a package that failed to load).
    rSoundPackage* package(const SoundEffectRequestEntry& entry) const;
    const SoundSpeakerSet* speakerSet(const SoundEffectRequestEntry& entry) const { return mSpeakerSets.set(entry.speakerSet); }
    rSoundRandom* random() const { return mpRandom; }

    const SoundRequestImage& image() const { return mImage; }
    const std::string& lastError() const { return mError; }

protected:
    bool loadFile(const std::vector<u8>& bytes);
    void clear();
    std::string mError;

private:
    SoundRequestImage mImage;
    std::vector<rSoundPackage*> mPackages; // one reference each
    rSoundRandom* mpRandom = nullptr;
    SoundSpeakerSets mSpeakerSets;
};

class rSoundRequestXml : public rSoundRequest {
    RK_CLASS(rSoundRequestXml)

public:
    class ElementData : public RkObject {
        RK_CLASS(ElementData)
    public:
        ~ElementData() override;
        void addProperties(RkPropertyList& list) override;
        SoundEffectRequestEntry mEntry; // package and speaker-set indices unused
        RkString mNote;
        RkString mComment;
        rSoundPackage* mpPackage = nullptr;
        rSoundSpeakerSetXml* mpSpeakerSet = nullptr;
    };

    rSoundRequestXml() { mAttr = 0x0e; }
    ~rSoundRequestXml() override;
    const char* getExtension() const override { return "srq.xml"; }
    bool load(RkStream& stream) override;
    bool save(RkStream& stream) override;
    bool convert(RkStream& stream) override;
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    // The table the elements describe; false with the reason.
    bool describe(SoundRequestImage& out, std::string& error) const;

    rSoundRandom* mpRandomRequestTable = nullptr;
    std::vector<RkObject*> mElementList; // ElementData objects
};
