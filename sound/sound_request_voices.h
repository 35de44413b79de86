#pragma once
// How a request competes for a voice, shared by effect and stream requests: group matching,
// booking timers, per-group limits with priority stealing, free voices and the voice taken from
// the lowest priority; and the voice setup an entry gives.
#include "sound/sound_request_entry.h"
#include "sound/sound_system.h"

// The voices of one pool of the sound system.
struct SoundVoicePool {
    sSoundN& sound;
    bool streams;

    u32 count() const { return streams ? sound.streamVoicesInUse() : sound.effectVoicesInUse(); }
    SoundVoice& operator[](u32 i) const { return streams ? sound.streamVoice(i) : sound.effectVoice(i); }
};

// Whether a voice belongs to the group an entry of `table` names for `owner`: an active voice
// not being stopped, of the same table (or any table when `table` is null, or any global voice
// when the entry is global), whose ids equal the entry's where those are not -1, and whose owner
// is `owner` unless that is -1.
bool soundGroupMatches(const SoundVoice& voice, const cResource* table, const SoundRequestEntry& entry, s64 owner);

// A voice for a new request of `entry`, or null when it loses: to a matching voice whose booking
// timer runs, to the group's limit (the weakest matching voice -- lowest priority, then farthest,
// then oldest -- is released while it is weaker than the entry), or for want of a voice (a free
// one, else the weakest of all when the entry outranks it, else one already stopping). A voice
// taken from another is freed; the one returned is free.
SoundVoice* soundClaimVoice(const SoundVoicePool& pool, const cResource* table, const SoundRequestEntry& entry, s64 owner);

// min + r mod (max - min + 1) for min < max, min for min == max, nothing for min > max; r from the
// shared random generator.
s32 soundRandomOffset(s16 min, s16 max);

// The setup of a voice for `entry` and the command that asked for it (owner, position,
// callback): group keys, priority, volume, pan, pitch, sends, curves, routing, timers, speaker
// set, with the random volume and pitch added. The caller sets the source, category, package and
// envelope.
SoundVoiceSetup soundSetupFor(const SoundRequestEntry& entry, s32 volume, cResource* table, const SoundCommand& command,
                              const SoundSpeakerSet* speakerSet);
