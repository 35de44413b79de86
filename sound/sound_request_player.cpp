/*
 * Turns a queued command into voices by walking a request table. playEffect and runStream first
 * check the table's type. They then run the numbered entry and follow its link chain through
 * runChain. Each entry's command decides what happens: play, release or stop a group, a random
 * pick, a stream start, a queued stop, pause or resume, or a fade. Starting a voice goes through
 * soundClaimVoice for a slot and soundSetupFor for the base setup. The package or stream record is
 * then laid over that setup before sound.startVoice. A random entry runs its pick with `picked`
 * set, so a pick never picks again.
 */
#include "sound/sound_request_player.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "resource/resource_system.h"
#include "sound/sound_request.h"
#include "sound/sound_request_voices.h"
#include "sound/sound_stream_commands.h"
#include "sound/sound_stream_request.h"
#include "sound/sound_table_resource.h"

namespace {

// Runs the entry numbered `requestNo` and then its links, each entry at most once.
template <class Table, class Run> void runChain(Table& table, s32 requestNo, Run run)
{
    // The `ran` flags are indexed by pointer subtraction from the entries vector, so `find` must
    // return a pointer into that same vector.
    const auto& entries = table.image().entries;
    std::vector<bool> ran(entries.size(), false);
    const auto* entry = table.find(requestNo);
    while (entry) {
        const size_t index = size_t(entry - entries.data());
        // An entry seen before means the links loop, as in 12 -> 13 -> 12 in the tests. Stopping
        // here runs each entry once instead of forever.
        if (ran[index])
            break;
        ran[index] = true;
        run(*entry);
        // Both sides are compared as s32 values. An entry 9 linking to 9 runs once and ends here,
        // and a link of -1 also ends the chain.
        if (entry->link == -1 || s32(entry->link) == s32(entry->reqNo))
            break;
        // A link that `find` cannot resolve gives null and ends the loop.
        entry = table.find(entry->link);
    }
}

// value x (program volume / 127) x (split volume / 127), truncated.
s32 scaledByPackage(s32 value, u32 programVolume, u32 splitVolume)
{
    // Both package volumes are capped at 127 and widened to s64, so the three-factor product fits.
    // For example, value 100 with program 127 and split 64 gives 100*127*64/16129 = 50.39,
    // truncated to 50.
    const s64 p = std::min<u32>(programVolume, 127), s = std::min<u32>(splitVolume, 127);
    return s32(s64(value) * p * s / (127 * 127));
}

// The three pitches are summed in s64 and clamped to plus or minus 1,000,000 before narrowing, so
// the s32 result cannot wrap.
s32 clampedSum(s64 a, s64 b, s64 c) { return s32(std::clamp<s64>(a + b + c, -1000000, 1000000)); }

} // namespace

// A function-local static, built on the first call and shared by every caller after it.
SoundRequestPlayer& soundRequestPlayer()
{
    static SoundRequestPlayer player;
    return player;
}

// An unknown table type or a missing entry gives -1. A link to the entry's own number is also
// reported as -1, the same end rule runChain uses.
s32 SoundRequestPlayer::linkedRequest(cResource* table, s32 requestNo)
{
    s32 link = -1;
    if (auto* effects = rkCast<rSoundRequest>(table)) {
        if (const SoundEffectRequestEntry* e = effects->find(requestNo))
            link = e->link;
    } else if (auto* streams = rkCast<rSoundStreamRequest>(table)) {
        if (const SoundStreamRequestEntry* e = streams->find(requestNo))
            link = e->link;
    }
    return link == requestNo ? -1 : link;
}

// ---- effects

void SoundRequestPlayer::playEffect(sSoundN& sound, const SoundCommand& command)
{
    // A command whose table is not an rSoundRequest does nothing.
    auto* table = rkCast<rSoundRequest>(command.table);
    if (!table)
        return;
    runChain(*table, command.requestNo,
             [&](const SoundEffectRequestEntry& e) { runEffect(sound, *table, e, command, false); });
}

void SoundRequestPlayer::runEffect(sSoundN& sound, rSoundRequest& table, const SoundEffectRequestEntry& e,
                                   const SoundCommand& command, bool picked)
{
    const SoundVoicePool pool{sound, false};
    switch (e.command) {
    case kRequestPlay:
        playEffectEntry(sound, table, e, command);
        break;
    // Release calls stopVoice with mode 1 and stop calls it with mode 0. In the tests, released
    // voices stay allocated and releasing, while stopped ones are gone after the frame.
    case kRequestReleaseGroup:
    case kRequestStopGroup:
        for (u32 i = 0; i < pool.count(); ++i)
            if (soundGroupMatches(pool[i], &table, e, command.owner))
                sound.stopVoice(pool[i], e.command == kRequestReleaseGroup ? 1 : 0);
        break;
    case kRequestRandom: {
        u32 number = 0;
        rSoundRandom* random = table.random();
        // `picked` is true when this entry was reached through another random entry's pick, so it
        // does not draw again. A missing random table or a failed draw also does nothing.
        if (picked || !random || !random->pick(e.randomReqNo, number))
            break;
        const SoundEffectRequestEntry* chosen = table.find(s32(number));
        // A pick that names another random entry is ignored, so picks never nest. The chosen
        // entry's own link is not followed here.
        if (!chosen || chosen->command == kRequestRandom)
            break;
        // Only a played pick tags its voice with the random entry's number. Any other command is
        // run as a nested entry with `picked` set.
        if (chosen->command == kRequestPlay) {
            if (SoundVoice* voice = playEffectEntry(sound, table, *chosen, command))
                voice->randomRequestNo = s32(e.randomReqNo);
        } else {
            runEffect(sound, table, *chosen, command, true);
        }
        break;
    }
    default:
        break;
    }
}

SoundVoice* SoundRequestPlayer::playEffectEntry(sSoundN& sound, rSoundRequest& table, const SoundEffectRequestEntry& e,
                                                const SoundCommand& command)
{
    // Playing needs the entry's package, the program and split pair in it, and a source with
    // sample data. If any of these is missing, nothing plays.
    rSoundPackage* package = table.package(e);
    rSoundPackage::Split found;
    if (!package || !package->find(e.programNo, e.splitNo, found) || !found.source || !found.source->sampleData())
        return nullptr;
    const SoundVoicePool pool{sound, false};
    for (u32 i = 0; i < pool.count(); ++i)
        if (pool[i].allocated && pool[i].source == found.source && pool[i].splitMs > 0.0f)
            return nullptr; // the split plays again only when its timer has run out
    // soundClaimVoice applies the group's booking timer, limit and priority rules, and may release
    // or free other voices before it returns a slot.
    SoundVoice* voice = soundClaimVoice(pool, &table, e, command.owner);
    if (!voice)
        return nullptr;
    SoundVoiceSetup s = soundSetupFor(e, e.vol, &table, command, table.speakerSet(e));
    s.source = found.source;
    s.package = package;
    s.category = snd::categoryOfEffectRequest(e.category);
    // splitMs starts from the split's flangingTimer. It is the timer the loop above checks before
    // the same source may play again.
    s.splitMs = found.split->flangingTimer;
    s.envelope = {found.split->attackTime, found.split->decayTime, found.split->sustainTime, found.split->sustainLevel,
                  found.split->releaseTime};
    // The program and split volumes scale volume, effect send and LFE send the same way. Pitch is
    // the entry's pitch (with its random offset) plus the program and split pitches, clamped.
    const u32 pv = found.program->volume, sv = found.split->volume;
    s.volume = scaledByPackage(s.volume, pv, sv);
    s.effectSend = scaledByPackage(s.effectSend, pv, sv);
    s.lowFrequencySend = scaledByPackage(s.lowFrequencySend, pv, sv);
    s.pitch = clampedSum(s.pitch, found.program->pitch, found.split->pitch);
    // The voice is returned only if startVoice succeeds, so the random path tags randomRequestNo
    // only on a started voice.
    return sound.startVoice(*voice, s) ? voice : nullptr;
}

// ---- streams

void SoundRequestPlayer::runStream(sSoundN& sound, const SoundCommand& command)
{
    auto* table = rkCast<rSoundStreamRequest>(command.table);
    if (!table)
        return;
    runChain(*table, command.requestNo,
             [&](const SoundStreamRequestEntry& e) { runStreamEntry(sound, *table, e, command, false); });
}

void SoundRequestPlayer::runStreamEntry(sSoundN& sound, rSoundStreamRequest& table, const SoundStreamRequestEntry& e,
                                        const SoundCommand& command, bool picked)
{
    const SoundVoicePool pool{sound, true};
    // streamRequestAction maps the entry's command to Start, Command (carrying a queued command),
    // Fade, Random or None.
    const StreamRequestAction action = streamRequestAction(e.command);
    switch (action.kind) {
    case StreamRequestAction::Start:
        startStream(sound, table, e, command);
        break;
    case StreamRequestAction::Command:
        for (u32 i = 0; i < pool.count(); ++i) {
            SoundVoice& v = pool[i];
            if (!soundGroupMatches(v, &table, e, command.owner))
                continue;
            // STOP uses stopVoice mode 0 rather than a release. Any queued command other than STOP
            // and PAUSE resumes the voice.
            if (action.queueCommand == SoundCommand::STOP)
                sound.stopVoice(v, 0);
            else if (action.queueCommand == SoundCommand::PAUSE)
                sound.pauseVoice(v);
            else
                sound.resumeVoice(v);
        }
        break;
    case StreamRequestAction::Fade:
        fadeStreams(sound, table, e, command.owner);
        break;
    case StreamRequestAction::Random: {
        u32 number = 0;
        rSoundRandom* random = table.random();
        // This follows the same pick rules as the effect path: no draw inside a pick, and nothing
        // when there is no random table or the draw fails.
        if (picked || !random || !random->pick(e.randomReqNo, number))
            break;
        const SoundStreamRequestEntry* chosen = table.find(s32(number));
        if (!chosen || streamRequestAction(chosen->command).kind == StreamRequestAction::Random)
            break;
        if (streamRequestAction(chosen->command).kind == StreamRequestAction::Start) {
            if (SoundVoice* voice = startStream(sound, table, *chosen, command))
                voice->randomRequestNo = s32(e.randomReqNo);
        } else {
            runStreamEntry(sound, table, *chosen, command, true);
        }
        break;
    }
    case StreamRequestAction::None:
        break;
    }
}

SoundVoice* SoundRequestPlayer::startStream(sSoundN& sound, rSoundStreamRequest& table, const SoundStreamRequestEntry& e,
                                            const SoundCommand& command)
{
    const SoundStreamFileRecord* record = table.record(e);
    // The file is acquired only when a record exists. From here on, each path must call
    // soundRelease on the source.
    rSoundSourceMusic* source = record ? table.acquireStreamFile(e) : nullptr;
    if (!source)
        return nullptr;
    // If the record's channel count disagrees with the file, the request is refused with a message
    // on stderr. The test that gives a one-channel record for a two-channel file looks for this
    // text.
    if (source->mChannels != record->channels) {
        std::fprintf(stderr, "Stream request %d of %s: its record gives %u channels, %s has %u; it is not played.\n",
                     int(e.reqNo), table.mPath, record->channels, source->mPath, source->mChannels);
        soundRelease(source);
        return nullptr;
    }
    SoundVoice* voice = soundClaimVoice({sound, true}, &table, e, command.owner);
    bool started = false;
    if (voice) {
        SoundVoiceSetup s = soundSetupFor(e, e.vol, &table, command, table.speakerSet(e));
        s.source = source;
        // A category outside the known range falls back to the SE category.
        s.category = e.category < snd::kCategoryCount ? e.category : u32(snd::kCategorySe);
        s.loopStart = record->loopStart;
        s.loopEnd = record->loopEnd;
        s.envelope.releaseMs = e.time; // a releasing stop fades the stream out over the entry's time
        // Fade-in play starts its fade over e.time. Prepare sets prepareOnly and clears any delay;
        // in the test, such a voice stays paused until a resume entry runs.
        if (e.command == kStreamFadeInPlay)
            s.fadeInMs = e.time;
        if (e.command == kStreamPrepare) {
            s.prepareOnly = true;
            s.delayMs = 0;
        }
        started = sound.startVoice(*voice, s);
    }
    soundRelease(source); // the voice holds its own reference
    return started ? voice : nullptr;
}

void SoundRequestPlayer::fadeStreams(sSoundN& sound, rSoundStreamRequest& table, const SoundStreamRequestEntry& e,
                                     s64 owner)
{
    const SoundVoicePool pool{sound, true};
    for (u32 i = 0; i < pool.count(); ++i) {
        SoundVoice& v = pool[i];
        if (!soundGroupMatches(v, &table, e, owner))
            continue;
        // `present` is what the voice currently sounds at: its volume times its fadeLevel.
        const f32 present = f32(v.volume) * v.fadeLevel;
        f32 target = 0.0f;
        switch (e.command) {
        // FadeTo targets e.vol, and FadeBy adds e.vol (which may be negative) to `present`.
        // FadePercent takes a percentage of the voice's own volume, not of `present`. Every other
        // command targets 0. In the test, volume 100 fades to 40, then by -20 to 20, then 50
        // percent gives 50.
        case kStreamFadeTo: target = f32(e.vol); break;
        case kStreamFadeBy: target = present + f32(e.vol); break;
        case kStreamFadePercent: target = f32(v.volume) * f32(e.vol) / 100.0f; break;
        default: break; // fade out
        }
        // The target stays within the 0..127 volume scale whatever e.vol holds.
        target = std::clamp(target, 0.0f, 127.0f);
        // Without this step, the division below would be by a zero volume. With volume 127 and
        // fadeLevel 0, the voice stays silent and rises toward target/127.
        if (v.volume <= 0) { // a silent voice fades up on the full scale
            v.volume = 127;
            v.fadeLevel = 0.0f;
        }
        // fadeTo takes a level relative to v.volume: target 40 on volume 100 becomes 0.4. The flag
        // is true only for kStreamFadeOutStop; in the test, such a voice is gone once its time has
        // passed.
        v.fadeTo(target / f32(v.volume), e.time, e.command == kStreamFadeOutStop);
    }
}
