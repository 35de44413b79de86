#pragma once
// The entries of the request tables as the sound system plays them: what to do, with which
// sound, how loud, where it goes and how it competes. Effect tables (rSoundRequest) and stream
// tables (rSoundStreamRequest) share most fields; each adds its own.
#include "foundation/types.h"

// The commands of effect request entries (mCommand).
enum SoundRequestCommand : u32 {
    kRequestPlay = 1,
    kRequestReleaseGroup = 2,
    kRequestStopGroup = 3,
    kRequestRandom = 4,
};

// The commands of stream request entries (mCommand). They are numbered apart from the stream
// queue's codes (SoundCommand); sound_stream_commands.h translates between the two.
enum StreamRequestCommand : u32 {
    kStreamPlay = 1,        // start after the delay
    kStreamStop = 2,        // stop the matching stream voices
    kStreamPause = 3,
    kStreamRandom = 4,
    kStreamFadeInPlay = 5,  // start from silence, rising over mTime
    kStreamFadeOutStop = 6, // fade the matching voices out over mTime and stop them
    kStreamFadeTo = 7,      // to mVol
    kStreamFadeBy = 8,      // by mVol from the present volume
    kStreamFadePercent = 9, // to mVol percent of the voice's volume
    kStreamPrepare = 10,    // fill the buffers, then wait paused for a resume
    kStreamResume = 11,
};

struct SoundRequestEntry {
    u16 reqNo = 0;
    u32 category = 0; // 0 effects, 1 environment, 2 voice, 3 system
    u32 command = 1;
    u8 global = 0; // the group spans every request table
    s16 id1 = -1, id2 = -1, id3 = -1;
    u8 priority = 0;
    u8 prioMode = 0; // 1: equal priority may take a voice
    u32 limit = 0;   // matching voices at once; 0 no limit
    s16 link = -1;   // the entry run next; -1 (or its own number) none
    s16 pan = 64;    // -1 positioned; else 0..255, 64 ahead
    s32 pitchShift = 0; // cents
    u32 effectSend = 0, lfeSend = 0;
    u32 randomReqNo = 0; // the random table's entry for the random command
    u32 delayTimer = 0, bookingTimer = 0; // ms
    u32 centerVolume = 127;
    s32 volumeCurveID = -1, effectCurveID = -1, lfeCurveID = -1, directionalCurveID = -1;
    s16 eqNo = -1, eqEffectNo = -1, effectNo = 0;
    f32 interiorDistance = 0.0f;
    f32 dopplerScaler = 0.0f;
    s32 freeArea[8] = {}; // the game's; the sound system never reads them
    s16 randomVolumeMax = 0, randomVolumeMin = 0, randomPitchMax = 0, randomPitchMin = 0;
    s32 speakerSet = -1; // index into the table's speaker sets, -1 none
};

struct SoundEffectRequestEntry : SoundRequestEntry {
    s16 programNo = 0, splitNo = 0;
    u8 vol = 127;
    s32 package = -1; // index into the table's package names, -1 none
};

struct SoundStreamRequestEntry : SoundRequestEntry {
    u32 readType = 0;       // 1: the stream file is read from disk while it plays
    u32 diskLocationWIN = 0; // 2 or 3 choose the load flags of a file read while playing
    s16 vol = 127;          // the fades' volume or step
    u32 time = 0;           // ms: how long fades take
    s32 streamFile = -1;    // index into the table's stream files, -1 none
};
