#pragma once
// ADPCM sound sources ("sew", fwse_format.h), decoded while mixing. The InterMediate kind reads
// the same files from the resource folder instead of the native folder.
#include "sound/fwse_format.h"
#include "sound/sound_source.h"

class rSoundSourceADPCM : public rSoundSource {
    RK_CLASS(rSoundSourceADPCM)

public:
    u32 dataOffset() const override { return mHeader.dataOffset; }
    bool parseHeader() override;
    void unload() override;
    // A source over a header and its data kept elsewhere (a sound package's sample area); both
    // must outlive the source. False (with lastError()) when the header is bad or the data is
    // shorter than the header says.
    bool attach(const u8 (&header)[fwse::kHeaderSize], const u8* data, u64 dataSize);

    const fwse::Header& header() const { return mHeader; }
    // The sample data in memory, or null for a source read from disk.
    const u8* sampleData() const { return mpSampleData; }

protected:
    // Fills the fields from the first `headerBytes` bytes of mHeaderBytes.
    bool parseFwse(size_t headerBytes);

private:
    fwse::Header mHeader;
    u8 mHeaderBytes[fwse::kHeaderSize] = {}; // the file's header as it was read
    const u8* mpSampleData = nullptr;
};

class rSoundSourceSE : public rSoundSourceADPCM {
    RK_CLASS(rSoundSourceSE)

public:
    const char* getExtension() const override { return "sew"; }
};

class rSoundSourceSEInterMediate : public rSoundSourceSE {
    RK_CLASS(rSoundSourceSEInterMediate)

public:
    rSoundSourceSEInterMediate() { mAttr = 0x0c; }
};
