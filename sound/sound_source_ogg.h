#pragma once
// Ogg Vorbis sound sources, decoded ahead by the streaming thread: music ("sngw") and environment
// loops ("envw"). Their loop points come from the comments "LoopStart=" and "LoopEnd=". The music
// and environment kinds keep their place under the ADPCM source in the class tree (data files
// name them by class) but read Ogg Vorbis.
#include "sound/sound_source_adpcm.h"

class rSoundSourceOggVorbis : public rSoundSource {
    RK_CLASS(rSoundSourceOggVorbis)

public:
    bool parseHeader() override { return parseOggVorbis(); }
};

class rSoundSourceMusic : public rSoundSourceADPCM {
    RK_CLASS(rSoundSourceMusic)

public:
    const char* getExtension() const override { return "sngw"; }
    u32 dataOffset() const override { return 0; }
    bool parseHeader() override { return parseOggVorbis(); }
};

class rSoundSourceMusicInterMediate : public rSoundSourceMusic {
    RK_CLASS(rSoundSourceMusicInterMediate)

public:
    rSoundSourceMusicInterMediate() { mAttr = 0x0c; }
};

class rSoundSourceEnvironment : public rSoundSourceADPCM {
    RK_CLASS(rSoundSourceEnvironment)

public:
    const char* getExtension() const override { return "envw"; }
    u32 dataOffset() const override { return 0; }
    bool parseHeader() override { return parseOggVorbis(); }
};

class rSoundSourceEnvironmentInterMediate : public rSoundSourceEnvironment {
    RK_CLASS(rSoundSourceEnvironmentInterMediate)

public:
    rSoundSourceEnvironmentInterMediate() { mAttr = 0x0c; }
};
