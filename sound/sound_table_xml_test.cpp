// The XML forms of the sound tables: written as the engine's object files, loaded through the
// resource system, and converted into the binary forms the program loads.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/memory_stream.h"
#include "sound/sound_curve_xml.h"
#include "sound/sound_request.h"
#include "sound/sound_stream_request.h"
#include "sound/sound_table_testing.h"
#include "sound/sound_testing.h"
#include "tools/ogg_writer.h"

using namespace soundtest;

namespace {

// Serializes a resource into memory with save() and returns the text; a failed save is recorded
// but whatever was written is still returned.
std::string saved(cResource& resource)
{
    RkMemoryStream out;
    EXPECT_TRUE(resource.save(out));
    return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.getSize()));
}

// The same for convert(), which produces the binary form; the class name labels a failure.
std::vector<u8> converted(cResource& resource)
{
    RkMemoryStream out;
    EXPECT_TRUE(resource.convert(out)) << resource.className();
    return std::vector<u8>(out.data(), out.data() + out.getSize());
}

class XmlTables : public ::testing::Test {
protected:
    // Saves `made` as text at `path`, loads it back through the resource system and keeps it.
    template <class T> T* roundTrip(T& made, const std::string& path)
    {
        // Resource paths use backslashes, and files on disk use slashes with the resource's own
        // extension, so "t\pack" is written as t/pack.<extension> under resource/.
        std::string file = path;
        for (char& c : file)
            c = c == '\\' ? '/' : c;
        world.writeText(file + "." + made.getExtension(), saved(made));
        T* loaded = world.load<T>(path);
        EXPECT_NE(loaded, nullptr) << path;
        // Only resources that loaded are kept, so TearDown releases each one once.
        if (loaded)
            held.push_back(loaded);
        return loaded;
    }
    void TearDown() override
    {
        // Released in reverse order of loading.
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            world.release(*it);
    }

    TableWorld world;
    std::vector<cResource*> held;
};

} // namespace

TEST_F(XmlTables, EveryXmlFormConvertsIntoTheBinaryFormItDescribes)
{
    // The tone is 4800 frames of ADPCM; the song is 9600 stereo frames of Ogg Vorbis with a loop
    // start of 1200. The stream checks below expect those numbers back.
    world.write("t/tone.sew", adpcmFile(4800));
    std::vector<u8> ogg;
    std::string error;
    OggWriteOptions loop;
    loop.loopStart = 1200;
    ASSERT_TRUE(writeOggVorbis(sine(9600, 2, 48000, 220.0f), loop, ogg, error)) << error;
    world.write("t/song.sngw", ogg);

    // A package: two programs, the second's two splits sharing the source.
    rSoundPackageXml pack;
    for (u32 p : {0u, 1u}) {
        auto* program = new rSoundPackageXml::ProgramData;
        program->mProgramID = p;
        // Program p gets volume 100 + p, so program 1 has 101, which find(1, 2) must report.
        program->mVolume = 100 + p;
        pack.mProgramList.push_back(program);
    }
    for (u32 s : {0u, 1u, 2u}) {
        auto* split = new rSoundPackageXml::SplitData;
        split->mProgramID = s == 0 ? 0 : 1;
        split->mSplitID = s;
        // Release time is 30 * s, so split 2 (in program 1) has 60.
        split->mReleaseTime = 30 * s;
        // Every split loads the same source by path, and the package must carry it only once.
        split->mpSource = world.load<rSoundSourceSE>("t\\tone");
        pack.mSplitList.push_back(split);
    }
    rSoundPackageXml* package = roundTrip(pack, "t\\pack");
    ASSERT_NE(package, nullptr);
    rSoundPackage::Split found;
    ASSERT_TRUE(package->find(1, 2, found));
    EXPECT_EQ(found.split->releaseTime, 60u);
    EXPECT_EQ(found.program->volume, 101u);
    ASSERT_NE(found.source, nullptr);
    EXPECT_EQ(found.source->mTotalFrames, 4800u);
    EXPECT_EQ(package->sourceCount(), 1u) << "a source named twice is carried once";
    // The converted package is written at nativePC/t/pack.spc so that rSoundPackage can load it by
    // the same path "t\pack" below.
    world.write("t/pack.spc", converted(*package));

    rSoundRandomXml randomXml;
    auto* choice = new rSoundRandomXml::ElementData;
    choice->mReqNo = 3;
    choice->mRandomReqNo[0] = 1;
    choice->mPercent[0] = 100;
    randomXml.mElementList.push_back(choice);
    rSoundRandomXml* random = roundTrip(randomXml, "t\\random");
    ASSERT_NE(random, nullptr);
    world.write("t/random.srd", converted(*random));

    // A directional curve and a stereo speaker set using it.
    rSoundDirectionalCurveXml dirXml;
    auto* dirCurve = new rSoundDirectionalCurveXml::Curve;
    dirCurve->mPiRadianValue = 0.5f;
    dirXml.mCurves.push_back(dirCurve);
    ASSERT_NE(roundTrip(dirXml, "t\\behind"), nullptr);
    rSoundSpeakerSetXml speakersXml;
    // Speaker 1 is turned 90 degrees about y, which the converted table must hold as pi/2 radians.
    speakersXml.mCoordinate = 2;
    speakersXml.mSpeakerSetting = 2;
    speakersXml.mSpeakerPosition[1] = RkVec3(1, 0, 0);
    speakersXml.mSpeakerOrientation[1] = RkVec3(0, 90, 0);
    // Both speakers name the same curve file, so the converted table holds one curve, and speaker
    // 1 refers to it as index 0.
    speakersXml.mpDirectionalCurve[0] = world.load<rSoundDirectionalCurveXml>("t\\behind");
    speakersXml.mpDirectionalCurve[1] = world.load<rSoundDirectionalCurveXml>("t\\behind");
    ASSERT_NE(roundTrip(speakersXml, "t\\pair"), nullptr);

    rSoundRequestXml requestXml;
    requestXml.mpRandomRequestTable = world.load<rSoundRandom>("t\\random");
    for (u16 n : {5, 6}) {
        auto* e = new rSoundRequestXml::ElementData;
        e->mEntry.reqNo = n;
        e->mEntry.programNo = 1;
        // Entry 5 plays split 1 and entry 6 plays split 2 of program 1. Only entry 6 has a speaker
        // set, which becomes set index 0 while entry 5 reads -1.
        e->mEntry.splitNo = s16(n - 4);
        e->mEntry.vol = 90;
        e->mEntry.freeArea[2] = 77;
        e->mpPackage = world.load<rSoundPackage>("t\\pack");
        e->mpSpeakerSet = n == 6 ? world.load<rSoundSpeakerSetXml>("t\\pair") : nullptr;
        requestXml.mElementList.push_back(e);
    }
    rSoundRequestXml* request = roundTrip(requestXml, "t\\req");
    ASSERT_NE(request, nullptr);
    SoundRequestImage image;
    // The converted bytes last until the end of this statement, which covers the parse.
    ASSERT_TRUE(parseSoundRequestFile(RkBinaryView(converted(*request)), image, error)) << error;
    EXPECT_EQ(image.packages, std::vector<std::string>{"t\\pack"});
    EXPECT_EQ(image.randomTable, "t\\random");
    ASSERT_EQ(image.entries.size(), 2u);
    EXPECT_EQ(image.entries[0].speakerSet, -1);
    EXPECT_EQ(image.entries[1].speakerSet, 0);
    EXPECT_EQ(image.entries[1].freeArea[2], 77);
    ASSERT_EQ(image.speakers.sets.size(), 1u);
    EXPECT_EQ(image.speakers.sets[0].coordinate, 2u);
    EXPECT_EQ(image.speakers.sets[0].channels, 2u);
    EXPECT_NEAR(image.speakers.speakers[1].orientation.y, 3.14159265f / 2, 1e-5f) << "degrees become radians";
    EXPECT_EQ(image.speakers.curves.size(), 1u) << "one curve file, one curve";
    EXPECT_EQ(image.speakers.speakers[1].curve, 0u);
    // The XML form plays as its binary form does.
    ASSERT_NE(request->find(6), nullptr);
    // The entry resolves its package by path, which now finds the converted binary file rather
    // than the XML one.
    rSoundPackage* played = request->package(*request->find(6));
    ASSERT_NE(played, nullptr);
    EXPECT_TRUE(played->find(1, 2, found)) << "the converted package, loaded by its path";
    EXPECT_NE(request->speakerSet(*request->find(6)), nullptr);

    rSoundStreamRequestXml streamXml;
    auto* part = new rSoundStreamRequestXml::ElementData;
    part->mEntry.reqNo = 8;
    // Time and readType pass through. The file record is filled from the loaded Ogg source: the
    // written byte size, 9600 frames, 2 channels, loop start 1200 and loop end -1.
    part->mEntry.time = 900;
    part->mEntry.readType = 1;
    part->mpStreamFile = world.load<rSoundSourceMusic>("t\\song");
    streamXml.mElementList.push_back(part);
    rSoundStreamRequestXml* stream = roundTrip(streamXml, "t\\bgm");
    ASSERT_NE(stream, nullptr);
    SoundStreamRequestImage streamImage;
    ASSERT_TRUE(parseSoundStreamRequestFile(RkBinaryView(converted(*stream)), streamImage, error)) << error;
    ASSERT_EQ(streamImage.files.size(), 1u);
    const SoundStreamFileRecord& record = streamImage.files[0];
    EXPECT_EQ(record.path, "t\\song");
    EXPECT_EQ(record.size, ogg.size());
    EXPECT_EQ(record.frames, 9600u);
    EXPECT_EQ(record.channels, 2u);
    EXPECT_EQ(record.loopStart, 1200);
    EXPECT_EQ(record.loopEnd, -1);
    EXPECT_EQ(streamImage.entries[0].time, 900u);

    rSoundCurveXml near;
    auto* curve = new rSoundCurveXml::Curve;
    curve->mMaxDistance = 100.0f;
    curve->mMaxValue = 0.0f;
    auto* point = new rSoundCurveXml::Element;
    point->mDistance = 0.5f;
    point->mValue = 0.25f;
    curve->mElements.push_back(point);
    // A disabled curve comes first, so index 1 is the enabled one. Conversion drops the disabled
    // curve, which leaves one curve in the binary set.
    auto* disabled = new rSoundCurveXml::Curve;
    disabled->mEnable = false;
    near.mCurves.push_back(disabled);
    near.mCurves.push_back(curve);
    ASSERT_NE(roundTrip(near, "t\\near"), nullptr);
    rSoundCurveSetXml setXml;
    for (s16 id : {4, 9}) {
        auto* row = new rSoundCurveSetXml::BasicCurves;
        row->mID = id;
        row->mpVolumeCurve = world.load<rSoundCurveXml>("t\\near");
        // Only row id 9 has an LFE curve; in the converted table that row points at curve 0.
        row->mpLFECurve = id == 9 ? world.load<rSoundCurveXml>("t\\near") : nullptr;
        setXml.mCurveLists.push_back(row);
    }
    rSoundCurveSetXml* set = roundTrip(setXml, "t\\curves");
    ASSERT_NE(set, nullptr);
    // The first argument is a row position: row 1 is id 9, and distance 50 against a max distance
    // of 100 is expected to give the point's value, 0.25. Row 0 has no LFE curve, so its factor is
    // 1.
    EXPECT_FLOAT_EQ(set->volumeFactor(1, 50.0f), 0.25f) << "the first enabled curve";
    EXPECT_FLOAT_EQ(set->lowFrequencyFactor(0, 50.0f), 1.0f);
    SoundCurveSetImage curves;
    ASSERT_TRUE(parseSoundCurveSetFile(RkBinaryView(converted(*set)), curves, error)) << error;
    EXPECT_EQ(curves.curves.size(), 1u);
    EXPECT_EQ(curves.rows[1].id, 9);
    EXPECT_EQ(curves.rows[1].lowFrequency, 0);

    rSoundDirectionalSetXml dirsXml;
    for (s32 id : {2, 3}) {
        auto* pair = new rSoundDirectionalSetXml::Curve;
        pair->mID = id;
        // Id 2 uses the curve written as t\behind and id 3 has none. The test expects 0.5 and 1.0
        // at input 1.0, and id 3's pair converts to -1.
        pair->mpDirectionalCurve = id == 2 ? world.load<rSoundDirectionalCurveXml>("t\\behind") : nullptr;
        dirsXml.mCurveLists.push_back(pair);
    }
    rSoundDirectionalSetXml* dirs = roundTrip(dirsXml, "t\\dirs");
    ASSERT_NE(dirs, nullptr);
    EXPECT_FLOAT_EQ(dirs->directionalFactor(2, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(dirs->directionalFactor(3, 1.0f), 1.0f);
    SoundDirectionalSetImage directions;
    ASSERT_TRUE(parseSoundDirectionalSetFile(RkBinaryView(converted(*dirs)), directions, error)) << error;
    EXPECT_EQ(directions.pairs[1].curve, -1);
}

TEST_F(XmlTables, ARandomTableWithoutWeightsIsRefused)
{
    rSoundRandomXml randomXml;
    // One element with its weights left as constructed; the load must fail with a message saying
    // they add up to 0.
    randomXml.mElementList.push_back(new rSoundRandomXml::ElementData);
    world.writeText("t/empty.srd.xml", saved(randomXml));
    // The reason for a refused load is printed on standard error, so the test captures that stream
    // to check the text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(world.load<rSoundRandomXml>("t\\empty"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("add up to 0"), std::string::npos);
}
