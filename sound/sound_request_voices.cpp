/*
 * Voice selection rules shared by effect and stream requests. soundGroupMatches decides which
 * voices belong to an entry's group, and soundClaimVoice uses it to enforce booking timers and the
 * group limit. It then takes a free voice, or else the weakest or a stopping one. soundSetupFor
 * copies an entry and command into a SoundVoiceSetup, adding random volume and pitch offsets from
 * soundRandomOffset.
 */
#include "sound/sound_request_voices.h"

#include "foundation/shared_random.h"

namespace {

// Whether `a` is the weaker voice: lower priority, then farther from its listeners, then older.
bool weaker(const SoundVoice& a, const SoundVoice& b)
{
    // Two voices of priority 10 at equal distance are ordered by serial, and the lower serial is
    // weaker.
    if (a.priority != b.priority)
        return a.priority < b.priority;
    if (a.meanDistance != b.meanDistance)
        return a.meanDistance > b.meanDistance;
    return a.serial < b.serial;
}

// Whether the entry may take the place of a voice of priority `p`.
bool outranks(const SoundRequestEntry& e, u8 p) { return p < e.priority || (p == e.priority && e.prioMode == 1); }

bool stopping(const SoundVoice& v) { return v.pending == SoundVoice::PENDING_STOP || v.releasing(); }

} // namespace

bool soundGroupMatches(const SoundVoice& v, const cResource* table, const SoundRequestEntry& e, s64 owner)
{
    // Inactive voices and voices already marked to stop belong to no group.
    if (!v.active() || v.pending == SoundVoice::PENDING_STOP)
        return false;
    // A null table matches any table, and global entries also match global voices of other tables.
    // An id of -1 in the entry, or an owner of -1, matches any value.
    const bool sameTable = !table || v.table == table || (e.global == 1 && v.global == 1);
    return sameTable && (e.id1 == -1 || e.id1 == v.id1) && (e.id2 == -1 || e.id2 == v.id2) &&
           (e.id3 == -1 || e.id3 == v.id3) && (owner == -1 || owner == v.owner);
}

SoundVoice* soundClaimVoice(const SoundVoicePool& pool, const cResource* table, const SoundRequestEntry& e, s64 owner)
{
    const u32 count = pool.count();
    u32 playing = 0;
    for (u32 i = 0; i < count; ++i) {
        const SoundVoice& v = pool[i];
        if (!soundGroupMatches(v, table, e, owner))
            continue;
        // Any group voice with booking time left refuses the whole request.
        if (v.bookingMs > 0.0f)
            return nullptr;
        // Releasing voices do not count toward the limit.
        if (!v.releasing())
            ++playing;
    }
    // A limit of 0 means no limit. Otherwise, while the group is full, its weakest non-releasing
    // voice is released if the entry outranks it; if not, the request fails.
    while (e.limit != 0 && playing >= e.limit) {
        SoundVoice* weakest = nullptr;
        for (u32 i = 0; i < count; ++i) {
            SoundVoice& v = pool[i];
            if (soundGroupMatches(v, table, e, owner) && !v.releasing() && (!weakest || weaker(v, *weakest)))
                weakest = &v;
        }
        if (!weakest || !outranks(e, weakest->priority))
            return nullptr;
        pool.sound.stopVoice(*weakest, 1);
        if (!weakest->releasing()) // never started: nothing to release
            pool.sound.freeVoiceNow(*weakest);
        --playing;
    }
    SoundVoice* weakest = nullptr;
    SoundVoice* ending = nullptr;
    for (u32 i = 0; i < count; ++i) {
        SoundVoice& v = pool[i];
        // The first voice that is neither allocated nor active is returned without freeing
        // anything.
        if (!v.allocated && !v.active())
            return &v;
        if (!weakest || weaker(v, *weakest))
            weakest = &v;
        if (!ending && stopping(v))
            ending = &v;
    }
    // With no free voice, the entry takes the weakest voice in the pool if it outranks it.
    // Otherwise it takes the first voice already stopping. The taken voice is freed at once, and
    // null comes back when neither exists.
    SoundVoice* taken = weakest && outranks(e, weakest->priority) ? weakest : ending;
    if (taken)
        pool.sound.freeVoiceNow(*taken);
    return taken;
}

s32 soundRandomOffset(s16 min, s16 max)
{
    if (min > max)
        return 0;
    if (min == max)
        return min;
    // The range is inclusive: min -3 and max 3 give a range of 7 and offsets from -3 to 3.
    const u32 range = u32(s32(max) - s32(min) + 1);
    return s32(min) + s32(rkSharedRandom() % range);
}

SoundVoiceSetup soundSetupFor(const SoundRequestEntry& e, s32 volume, cResource* table, const SoundCommand& c,
                              const SoundSpeakerSet* speakerSet)
{
    SoundVoiceSetup s;
    s.table = table;
    s.requestNo = e.reqNo;
    s.owner = c.owner;
    s.global = e.global;
    s.id1 = e.id1;
    s.id2 = e.id2;
    s.id3 = e.id3;
    s.priority = e.priority;
    s.prioMode = e.prioMode;
    s.limit = e.limit;
    s.link = e.link;
    // Volume gets its random offset and is floored at 0 but not capped. The sends and centre
    // volume are capped at 127.
    s.volume = volume + soundRandomOffset(e.randomVolumeMin, e.randomVolumeMax);
    if (s.volume < 0)
        s.volume = 0;
    s.pan = e.pan;
    s.pitch = e.pitchShift + soundRandomOffset(e.randomPitchMin, e.randomPitchMax);
    s.effectSend = s32(e.effectSend > 127 ? 127 : e.effectSend);
    s.lowFrequencySend = s32(e.lfeSend > 127 ? 127 : e.lfeSend);
    s.centreVolume = s32(e.centerVolume > 127 ? 127 : e.centerVolume);
    s.volumeCurve = e.volumeCurveID;
    s.effectCurve = e.effectCurveID;
    s.lowFrequencyCurve = e.lfeCurveID;
    s.directionalCurve = e.directionalCurveID;
    s.eqNo = e.eqNo;
    s.effectEqNo = e.eqEffectNo;
    s.effectNo = e.effectNo;
    s.interiorDistance = e.interiorDistance;
    s.dopplerScaler = e.dopplerScaler;
    s.delayMs = e.delayTimer;
    s.bookingMs = e.bookingTimer;
    s.speakerSet = speakerSet;
    s.callback = c.callback;
    s.callbackArgument = c.callbackArgument;
    // The position comes from the command only in Fixed or Joint mode. Any other mode keeps the
    // setup's defaults.
    if (c.mode == u8(SoundPositionMode::Fixed)) {
        s.positionMode = SoundPositionMode::Fixed;
        s.position = c.position;
    } else if (c.mode == u8(SoundPositionMode::Joint)) {
        s.positionMode = SoundPositionMode::Joint;
        s.unit = c.unit;
        s.joint = c.joint;
    }
    return s;
}
