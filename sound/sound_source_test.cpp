// Sound sources: ADPCM and Ogg Vorbis files through their loaders, from memory, from a file read
// as it plays, and damaged.
#include "sound/sound_source.h"

#include <cstring>
#include <fstream>

#include "foundation/file.h"
#include "foundation/file_stream.h"
#include "foundation/temp_folder_testing.h"
#include "sound/ogg_vorbis_reader.h"
#include "sound/sound_testing.h"

namespace {

using namespace soundtest;

// Little-endian: 0x12345678 at `at` writes 78, 56, 34, 12.
void put32(std::vector<u8>& b, size_t at, u32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = u8(v >> (8 * i));
}

TEST(SoundSource, AdpcmFromMemoryAndFromAFileRead)
{
    const SoundPcm pcm = sine(9600, 2, 44100, 440.0f);
    // 9600 stereo frames with a stored loop from 100 to 9000.
    Held<rSoundSourceSE> held = adpcmSource(pcm, 100, 9000);
    rSoundSourceSE& s = *held.source;
    EXPECT_EQ(s.mChannels, 2u);
    EXPECT_EQ(s.mSampleRate, 44100u);
    EXPECT_EQ(s.mFormat, 4u);
    EXPECT_EQ(s.mBitRate, 44100u * 4 * 2);
    EXPECT_EQ(s.mTotalFrames, 9600u);
    EXPECT_FLOAT_EQ(s.mDuration, 9600.0f / 44100.0f);
    // The test expects 856 header bytes before the samples, so both the data size and sampleData()
    // are measured from there.
    EXPECT_EQ(s.mDataSize, held.bytes.size() - 856);
    EXPECT_EQ(s.mLoopStart, 100);
    EXPECT_EQ(s.mLoopEnd, 9000);
    EXPECT_EQ(s.sampleData(), held.bytes.data() + 856); // the caller's block, not a copy

    // From a loose file only the name is kept; reads go to the file.
    TestTempFolder folder;
    const std::string path = folder.path() + "/loose.sew";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(held.bytes.data()), held.bytes.size());
    RkFile file;
    ASSERT_TRUE(file.tryOpen(path.c_str(), RkFile::MODE_READ));
    RkFileStream stream(&file);
    rSoundSourceSE loose;
    ASSERT_TRUE(loose.load(stream)) << loose.lastError();
    // Closed before any read, which shows the loose source reopens its file by name instead of
    // using the stream's file.
    file.close();
    EXPECT_FALSE(loose.inMemory());
    EXPECT_EQ(loose.sampleData(), nullptr);
    std::vector<u8> back(held.bytes.size());
    EXPECT_EQ(loose.read(0, back.size(), back.data()), back.size());
    EXPECT_EQ(back, held.bytes);
    EXPECT_EQ(loose.read(back.size() - 10, 100, back.data()), 10u); // up to the end only

    // A save writes the same bytes either way.
    RkMemoryStream saved;
    // The loose source holds nothing in memory, so save copies the file through read in chunks.
    ASSERT_TRUE(loose.save(saved));
    ASSERT_EQ(saved.getSize(), held.bytes.size());
    EXPECT_EQ(std::memcmp(saved.data(), held.bytes.data(), held.bytes.size()), 0);
}

TEST(SoundSource, DamagedAdpcmHeadersFailAndBadLoopsPlayOnce)
{
    const SoundPcm pcm = sine(400, 1, 48000, 440.0f);
    std::vector<u8> good;
    std::string error;
    // A 400-frame mono file whose loop covers the whole sound, so every case below differs from a
    // good file by one patched word.
    ASSERT_TRUE(writeFwse(pcm, 0, 400, good, error)) << error;
    struct Case {
        const char* what;
        size_t at;
        u32 value;
        bool loads;
    } cases[] = {
        {"bad magic", 0, 0x12345678, false},
        {"version 3", 4, 3, false},
        {"file size differs", 8, u32(good.size() + 1), false},
        {"data offset past the end", 12, u32(good.size() + 4), false},
        {"three channels", 16, 3, false},
        {"more frames than data", 20, 401 + 2, false},
        {"rate 0", 24, 0, false},
        {"eight bits", 28, 8, false},
        {"loop end before start", 36, 0, true},
        {"loop start beyond the sound", 32, 400, true},
        {"loop shorter than 32", 36, 31, true},
        {"loop state index 89", 44, 89, true},
        {"loop state predictor past 16 bits", 40, 0x7FFFFFFF, true},
        {"stored loop frame past 16 bits", 88 + 4 * 5, 0x80000000, true},
    };
    for (const Case& c : cases) {
        Held<rSoundSourceSE> held;
        held.bytes = good;
        put32(held.bytes, c.at, c.value);
        // Header faults must refuse the load with a message; loop faults must load, with the loop
        // dropped.
        EXPECT_EQ(held.load(), c.loads) << c.what;
        if (c.loads)
            EXPECT_EQ(held.source->mLoopStart, -1) << c.what;
        else
            EXPECT_FALSE(held.source->lastError().empty()) << c.what;
    }
    // 100 bytes is shorter than the 856-byte header, so the header cannot be read.
    Held<rSoundSourceSE> shortFile;
    shortFile.bytes.assign(good.begin(), good.begin() + 100);
    EXPECT_FALSE(shortFile.load());
}

TEST(SoundSource, OggVorbisFieldsAndLoopComments)
{
    // 96000 frames at 48000 Hz is 2 seconds, checked against mDuration below.
    const SoundPcm pcm = sine(96000, 2, 48000, 330.0f);
    Held<rSoundSourceMusic> held = musicSource(pcm, 44100);
    rSoundSourceMusic& s = *held.source;
    EXPECT_EQ(s.mChannels, 2u);
    EXPECT_EQ(s.mFormat, 0u);
    EXPECT_EQ(s.mSampleRate, 48000u);
    EXPECT_EQ(s.mTotalFrames, 96000u);
    EXPECT_NEAR(s.mDuration, 2.0f, 1e-3f);
    EXPECT_GT(s.mBitRate, 0u);
    EXPECT_EQ(s.dataOffset(), 0u);
    // "LoopStart=" without "LoopEnd=": as stored, and looping to the end when played.
    EXPECT_EQ(s.mLoopStart, 44100);
    EXPECT_EQ(s.mLoopEnd, -1);
    EXPECT_EQ(s.loop().end, 96000);

    struct Case {
        s64 start, end;
        s64 loopStart;
    } loops[] = {{1000, 2000, 1000}, {2000, 2000, -1}, {3000, 1000, -1}, {96000, -1, -1}, {10, 200000, -1}};
    for (const Case& c : loops) {
        Held<rSoundSourceMusic> looped = musicSource(sine(96000, 1, 48000, 200.0f), c.start, c.end);
        EXPECT_EQ(looped.source->mLoopStart, c.loopStart) << c.start << ".." << c.end;
    }
}

TEST(SoundSource, LoopCommentsAreSubstringsAndTheFirstWins)
{
    struct Case {
        std::vector<const char*> comments;
        s64 start, end;
    } cases[] = {
        {{"LoopStart=44100"}, 44100, -1},
        {{"TITLE=x", "LoopEnd=9", "LoopStart=3"}, 3, 9},
        {{"xLoopStart=5y", "LoopStart=6"}, 5, -1},
        {{"LoopStart=", "LoopEnd=abc"}, -1, -1},
        {{"loopstart=5"}, -1, -1},
        {{"LoopStart=99999999999999999999"}, -1, -1},
    };
    for (const Case& c : cases) {
        // Starting from 0 shows the parser writes -1 itself when it finds nothing.
        s64 start = 0, end = 0;
        soundLoopFromComments(c.comments.data(), int(c.comments.size()), start, end);
        EXPECT_EQ(start, c.start) << c.comments[0];
        EXPECT_EQ(end, c.end) << c.comments[0];
    }
}

TEST(SoundSource, DamagedOggFailsToLoad)
{
    Held<rSoundSourceMusic> held = musicSource(sine(48000, 1, 48000, 440.0f));
    const std::vector<u8> good = held.bytes;
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    } cases[] = {
        {"not Ogg", std::vector<u8>(4096, 0x41)},
        {"only the first page", std::vector<u8>(good.begin(), good.begin() + 58)},
        {"a broken header", good},
    };
    // Inverts one byte that lies inside the 58-byte first page, so the header no longer parses.
    cases[2].bytes[30] ^= 0xFF;
    for (Case& c : cases) {
        Held<rSoundSourceMusic> damaged;
        damaged.bytes = c.bytes;
        EXPECT_FALSE(damaged.load()) << c.what;
    }
}

} // namespace
