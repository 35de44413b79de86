#pragma once
// A stream request table (rSoundStreamRequest, "stq" files, stq_format.h): numbered entries for
// streamed music and ambience. Each stream file's record holds the values of the music file
// itself (size, frames, channels, loop points); a file whose entry reads it while playing
// (mReadType 1) is requested when a voice starts, with REQ_LOAD | REQ_MARK and REQ_CACHE
// (mDiskLocationWIN 2) or flag 0x8 (3); any other is requested at load and kept.
//
// Its XML form rSoundStreamRequestXml ("stq.xml", root "SoundStreamRequest"):
// mpRandomRequestTable, mElementList of rSoundStreamRequestXml::ElementData (the entry's members,
// mDiskLocation360, mDiskLocationPS3, mNote, mComment, mpStreamFile naming the music file and
// mpSpeakerSet) and mCurrentTarget. Loading it stops the table's stream voices.
#include <string>
#include <vector>

#include "foundation/string.h"
#include "sound/sound_random.h"
#include "sound/sound_source_ogg.h"
#include "sound/sound_speaker_set_xml.h"
#include "sound/stq_format.h"

class rSoundStreamRequest : public cResource {
    RK_CLASS(rSoundStreamRequest)

public:
    rSoundStreamRequest() { mAttr = 0x12; }
    ~rSoundStreamRequest() override { clear(); }
    const char* getExtension() const override { return "stq"; }
    bool load(RkStream& stream) override;
    void unload() override { clear(); }

    const SoundStreamRequestEntry* find(s32 reqNo) const;
    // The stream file of an entry's record; null for none.
    const SoundStreamFileRecord* record(const SoundStreamRequestEntry& entry) const;
    // A counted reference to the music file of an entry (the kept one, or requested now for a
    // file read while playing); null when there is none or it cannot be loaded.
    rSoundSourceMusic* acquireStreamFile(const SoundStreamRequestEntry& entry) const;
    const SoundSpeakerSet* speakerSet(const SoundStreamRequestEntry& entry) const { return mSpeakerSets.set(entry.speakerSet); }
    rSoundRandom* random() const { return mpRandom; }

    const SoundStreamRequestImage& image() const { return mImage; }
    const std::string& lastError() const { return mError; }

protected:
    bool loadFile(const std::vector<u8>& bytes);
    void clear();
    std::string mError;

private:
    SoundStreamRequestImage mImage;
    std::vector<rSoundSourceMusic*> mFiles; // kept files, one reference each; null for the others
    rSoundRandom* mpRandom = nullptr;
    SoundSpeakerSets mSpeakerSets;
};

class rSoundStreamRequestXml : public rSoundStreamRequest {
    RK_CLASS(rSoundStreamRequestXml)

public:
    class ElementData : public RkObject {
        RK_CLASS(ElementData)
    public:
        ~ElementData() override;
        void addProperties(RkPropertyList& list) override;
        SoundStreamRequestEntry mEntry; // stream-file and speaker-set indices unused
        u32 mDiskLocation360 = 0;
        u32 mDiskLocationPS3 = 0;
        RkString mNote;
        RkString mComment;
        rSoundSourceMusic* mpStreamFile = nullptr;
        rSoundSpeakerSetXml* mpSpeakerSet = nullptr;
    };

    rSoundStreamRequestXml() { mAttr = 0x0e; }
    ~rSoundStreamRequestXml() override;
    const char* getExtension() const override { return "stq.xml"; }
    bool load(RkStream& stream) override;
    bool save(RkStream& stream) override;
    bool convert(RkStream& stream) override;
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    // The table the elements describe, the records filled from the music files; false with the
    // reason.
    bool describe(SoundStreamRequestImage& out, std::string& error) const;

    rSoundRandom* mpRandomRequestTable = nullptr;
    std::vector<RkObject*> mElementList; // ElementData objects
    u32 mCurrentTarget = 0;
};
