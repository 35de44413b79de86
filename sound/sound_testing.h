#pragma once
// Test helpers of the sound system: sources made by the content builder's writers, an output
// that keeps what it was given, and a system on a fake clock that renders only when told.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/fake_frame_clock.h"
#include "foundation/memory_stream.h"
#include "sound/sound_output.h"
#include "sound/sound_source_adpcm.h"
#include "sound/sound_source_ogg.h"
#include "sound/sound_system.h"
#include "tools/fwse_writer.h"
#include "tools/ogg_writer.h"

namespace soundtest {

// `frames` of a sine at `hz` (a little different in each channel), `amplitude` full scale.
SoundPcm sine(u32 frames, u32 channels, u32 rate, f32 hz, f32 amplitude = 0.5f);

// A source over file bytes the holder keeps alive.
template <class Source> struct Held {
    std::vector<u8> bytes;
    std::unique_ptr<Source> source = std::make_unique<Source>();

    bool load()
    {
        RkMemoryStream stream(bytes.data(), bytes.size());
        return source->load(stream);
    }
};

Held<rSoundSourceSE> adpcmSource(const SoundPcm& pcm, s64 loopStart = -1, s64 loopEnd = -1);
Held<rSoundSourceMusic> musicSource(const SoundPcm& pcm, s64 loopStart = -1, s64 loopEnd = -1);

// Every frame of an ADPCM file decoded from the start, as the mixer scales them.
std::vector<f32> decodeAdpcm(const std::vector<u8>& file);
// Every frame of an Ogg Vorbis source, decoded linearly.
std::vector<f32> decodeOgg(rSoundSource& source);

// Keeps every frame written to it.
class CaptureOutput final : public SoundOutput {
public:
    explicit CaptureOutput(u32 channels = 2, std::vector<s16>* store = nullptr) : mChannels(channels), mpStore(store) {}
    u32 channels() const override { return mChannels; }
    bool write(const s16* frames, u32 count) override
    {
        mpStore->insert(mpStore->end(), frames, frames + count * mChannels);
        return true;
    }

private:
    u32 mChannels;
    std::vector<s16>* mpStore;
};

// A sound system that writes into `captured`, renders only through renderBlocks() and has no
// threads; its frame lasts `frameMs`.
class SoundFixture : public ::testing::Test {
protected:
    void make(u32 channels = 2, f32 frameMs = 1000.0f / 30.0f);
    void TearDown() override { sound.reset(); }
    // One frame: the update, then the blocks of one frame's time.
    void frame();
    // A setup that plays `source` unpositioned at full volume.
    static SoundVoiceSetup setupFor(rSoundSource& source);

    FakeFrameClock clock;
    std::vector<s16> captured;
    std::unique_ptr<sSoundN> sound;
    f32 mFrameMs = 1000.0f / 30.0f;
    f64 mBlocksOwed = 0.0;
};

} // namespace soundtest
