/*
 * Plays the demo's music from a single table through a single poster function. take looks the
 * table up in the resource system and posts to the sound system's stream queue; setTable lets the
 * caller supply both. play and stop track the one started part in mPlaying, and release stops that
 * part before dropping the table.
 */
#include "app/demo_music.h"

#include "foundation/object.h"
#include "resource/resource_system.h"
#include "sound/sound_stream_request.h"
#include "sound/sound_system.h"

namespace {

bool postToSoundSystem(const SoundCommand& command)
{
    sSoundN* sound = sSoundN::sInstance;
    return sound && sound->postStream(command);
}

} // namespace

bool DemoMusic::take(const char* path)
{
    release();
    sResource* resources = sResource::sInstance;
    if (!resources)
        return false;
    mpTable = resources->getIfPresent<rSoundStreamRequest>(path);
    // Only a table found here is owned and handed back by release; a table passed to setTable is
    // not.
    mOwned = mpTable != nullptr;
    mPoster = postToSoundSystem;
    return mpTable != nullptr;
}

void DemoMusic::setTable(cResource* table, Poster poster)
{
    release();
    mpTable = table;
    mPoster = poster;
}

void DemoMusic::release()
{
    stop();
    if (mOwned && mpTable && sResource::sInstance)
        sResource::sInstance->release(mpTable);
    mpTable = nullptr;
    mOwned = false;
}

void DemoMusic::post(u8 command, u32 part)
{
    if (!mpTable || !mPoster)
        return;
    SoundCommand c;
    c.command = command;
    c.table = mpTable;
    c.requestNo = s32(part);
    mPoster(c);
}

void DemoMusic::play(u32 part)
{
    stop();
    post(SoundCommand::PLAY, part);
    if (mpTable)
        mPlaying = part;
}

void DemoMusic::stop()
{
    if (mPlaying != kNone)
        post(SoundCommand::STOP, mPlaying);
    mPlaying = kNone;
}

u32 DemoMusic::nextSection(u32 section, u32 marker)
{
    // One step per call. From section 0, marker 4 gives 1, and marker 20 also gives only 1.
    // kNone-valued markers and the last section stay put.
    if (section + 1 >= kSections || marker == 0xFFFFFFFFu)
        return section;
    return marker >= kSectionMarkers[section] ? section + 1 : section;
}
