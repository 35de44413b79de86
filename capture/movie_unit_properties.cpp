// The movie unit's published members, as timelines and the tool menu see them.
#include "capture/movie_resource.h"
#include "capture/movie_unit.h"
#include "foundation/property.h"
#include "render/textures/render_target_texture.h"

namespace {
using U = uMovie;
}

// Registers the unit's members in groups after the base unit's own. Attribute holds the settable,
// saved members; VideoDesc, AudioDesc and the three loose members are marked RK_PA_READONLY |
// RK_PA_NOSAVE because they report the opened clip and the playback state, not settings. Control
// holds the commands and the volume, and Debug holds the player's status.
void uMovie::addProperties(RkPropertyList& list)
{
    cUnit::addProperties(list);
    list.addGroup("Attribute");
    list.add("mPresentationMode", RK_PT_U32, &mPresentationMode, this);
    list.add("mLoop", RK_PT_BOOL, &mLoop, this);
    list.add("mAudioEnable", RK_PT_BOOL, &mAudioEnable, this);
    // Movie goes through an accessor rather than the raw pointer, so a timeline or menu write runs
    // setMovie. That call holds a reference and opens the clip when the unit is idle, ready or
    // stopped.
    list.addAccessor(
        "Movie", rkResourcePropertyType(), 0, this, [](RkObject* o, void* out) { *static_cast<cResource**>(out) = static_cast<U*>(o)->movie(); },
        [](RkObject* o, const void* in) {
            static_cast<U*>(o)->setMovie(rkCast<rMovie>(*static_cast<cResource* const*>(in)));
        });
    // Published under the member's name, but writes still go through setRenderTarget rather than
    // into mpRenderTarget.
    list.addAccessor(
        "mpRenderTarget", rkResourcePropertyType(), 0, this,
        [](RkObject* o, void* out) { *static_cast<cResource**>(out) = static_cast<U*>(o)->renderTarget(); },
        [](RkObject* o, const void* in) {
            static_cast<U*>(o)->setRenderTarget(rkCast<rRenderTargetTexture>(*static_cast<cResource* const*>(in)));
        });
    list.addGroupEnd();
    list.addGroup("VideoDesc");
    list.add("mVideoWidth", RK_PT_U32, &mVideoWidth, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mVideoHeight", RK_PT_U32, &mVideoHeight, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mVideoFrameRate", RK_PT_F32, &mVideoFrameRate, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addGroupEnd();
    list.addGroup("AudioDesc");
    list.add("mAudioChannels", RK_PT_U32, &mAudioChannels, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mAudioSampleRate", RK_PT_U32, &mAudioSampleRate, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mAudioBitsPerSample", RK_PT_U32, &mAudioBitsPerSample, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addGroupEnd();
    // Starts at ~0u, so the first picture shown brings it to 0, and a 30-picture clip ends at 29.
    list.add("mDrawFrame", RK_PT_U32, &mDrawFrame, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mClipDuration", RK_PT_F32, &mClipDuration, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mStatus", RK_PT_U32, &mStatus, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addGroup("Control");
    // Each event calls its command at once; which states it acts from is decided by play, pause,
    // stop and shutDown.
    list.addEvent("Play", this, [](RkObject* o) { static_cast<U*>(o)->play(); });
    list.addEvent("Pause", this, [](RkObject* o) { static_cast<U*>(o)->pause(); });
    list.addEvent("Stop", this, [](RkObject* o) { static_cast<U*>(o)->stop(); });
    list.addEvent("ShutDown", this, [](RkObject* o) { static_cast<U*>(o)->shutDown(); });
    list.addAccessor(
        "Volume", RK_PT_U32, 0, this, [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<U*>(o)->volume(); },
        [](RkObject* o, const void* in) { static_cast<U*>(o)->setVolume(*static_cast<const u32*>(in)); });
    list.addGroupEnd();
    list.addGroup("Debug");
    // There is no setter, and nothing is stored: each read asks playerStatus(), which gives 0 once
    // the unit is shut down.
    list.addAccessor(
        "PlayerStatus", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this,
        [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<U*>(o)->playerStatus(); }, nullptr);
    list.addGroupEnd();
}
