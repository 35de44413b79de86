#pragma once
// Request playback: turns the PLAY commands of the sound system's queues into voices through
// the request tables. An effect command runs entry N of an rSoundRequest: play it, release or
// stop its group, or pick an entry from the random table; a stream command does the same with an
// rSoundStreamRequest (start, stop, pause, resume, fade, prepare). Then the entry's mLink names
// the next entry to run; a chain ends at -1, at an entry's own number or at an entry it has
// already run.
#include "sound/sound_system.h"

class rSoundRequest;
class rSoundStreamRequest;
struct SoundEffectRequestEntry;
struct SoundStreamRequestEntry;

class SoundRequestPlayer final : public SoundRequestHandler {
public:
    void playEffect(sSoundN& sound, const SoundCommand& command) override;
    void runStream(sSoundN& sound, const SoundCommand& command) override;
    s32 linkedRequest(cResource* table, s32 requestNo) override;

private:
    // Runs one entry (not its link); a random pick runs the entry it picks once.
    void runEffect(sSoundN& sound, rSoundRequest& table, const SoundEffectRequestEntry& entry,
                   const SoundCommand& command, bool picked);
    SoundVoice* playEffectEntry(sSoundN& sound, rSoundRequest& table, const SoundEffectRequestEntry& entry,
                                const SoundCommand& command);
    void runStreamEntry(sSoundN& sound, rSoundStreamRequest& table, const SoundStreamRequestEntry& entry,
                        const SoundCommand& command, bool picked);
    SoundVoice* startStream(sSoundN& sound, rSoundStreamRequest& table, const SoundStreamRequestEntry& entry,
                            const SoundCommand& command);
    void fadeStreams(sSoundN& sound, rSoundStreamRequest& table, const SoundStreamRequestEntry& entry, s64 owner);
};

// The player every sound system installs when it is made.
SoundRequestPlayer& soundRequestPlayer();
