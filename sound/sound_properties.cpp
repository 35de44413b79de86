// The sound system's published members: the settings table of the system, as the tool menu and
// the start-up scene file see them.
#include "foundation/property.h"
#include "sound/multiband_eq.h"
#include "sound/sound_system.h"

namespace {

using S = sSoundN;

template <u32 Index> void getMute(RkObject* o, void* out) { *static_cast<bool*>(out) = static_cast<S*>(o)->listenerMute(Index); }
template <u32 Index> void setMute(RkObject* o, const void* in) { static_cast<S*>(o)->setListenerMute(Index, *static_cast<const bool*>(in)); }
template <u32 Index> void getListening(RkObject* o, void* out)
{
    *static_cast<RkMatrix44*>(out) = static_cast<S*>(o)->listeningMatrix(Index);
}
template <u32 Index> void setListening(RkObject* o, const void* in)
{
    static_cast<S*>(o)->setListeningMatrix(Index, *static_cast<const RkMatrix44*>(in));
}
template <u32 Category> void getVolume(RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<S*>(o)->masterVolume(Category); }
template <u32 Category> void setVolume(RkObject* o, const void* in)
{
    static_cast<S*>(o)->setMasterVolume(Category, *static_cast<const u32*>(in));
}
template <u32 Speaker> void getAngle(RkObject* o, void* out) { *static_cast<f32*>(out) = static_cast<S*>(o)->mSpeakerAngle[Speaker]; }
template <u32 Speaker> void setAngle(RkObject* o, const void* in)
{
    S* self = static_cast<S*>(o);
    f32 a[4] = {self->mSpeakerAngle[0], self->mSpeakerAngle[1], self->mSpeakerAngle[2], self->mSpeakerAngle[3]};
    a[Speaker] = *static_cast<const f32*>(in);
    self->setSpeakerAngles(a[0], a[1], a[2], a[3]);
}

template <u32 Index> void addListener(RkPropertyList& list, S* self, const char* group, const char* matrix)
{
    list.addGroup(group);
    list.addAccessor("Mute", RK_PT_BOOL, 0, self, getMute<Index>, setMute<Index>);
    list.addAccessor(matrix, RK_PT_MATRIX44, 0, self, getListening<Index>, setListening<Index>);
    list.addGroupEnd();
}

} // namespace

void sSoundN::addProperties(RkPropertyList& list)
{
    cSystem::addProperties(list);
    list.addAccessor(
        "mpSoundCurveSet", rkResourcePropertyType(), 0, this,
        [](RkObject* o, void* out) { *static_cast<cResource**>(out) = static_cast<S*>(o)->curveSet(); },
        [](RkObject* o, const void* in) { static_cast<S*>(o)->setCurveSet(*static_cast<cResource* const*>(in)); });
    list.addAccessor(
        "mpSoundDirectionalSet", rkResourcePropertyType(), 0, this,
        [](RkObject* o, void* out) { *static_cast<cResource**>(out) = static_cast<S*>(o)->directionalSet(); },
        [](RkObject* o, const void* in) { static_cast<S*>(o)->setDirectionalSet(*static_cast<cResource* const*>(in)); });
    list.add("mActiveListeningIndex", RK_PT_U32, &mActiveListeningIndex, this);
    addListener<0>(list, this, "Listener0", "ListeningMatrix[0]");
    addListener<1>(list, this, "Listener1", "ListeningMatrix[1]");
    addListener<2>(list, this, "Listener2", "ListeningMatrix[2]");
    addListener<3>(list, this, "Listener3", "ListeningMatrix[3]");
    list.add("mSonicSpeed", RK_PT_F32, &mSonicSpeed, this);

    list.addGroup("Volume");
    list.addAccessor("SeMasterVol", RK_PT_U32, 0, this, getVolume<snd::kCategorySe>, setVolume<snd::kCategorySe>);
    list.addAccessor("BgmMasterVol", RK_PT_U32, 0, this, getVolume<snd::kCategoryBgm>, setVolume<snd::kCategoryBgm>);
    list.addAccessor("EnvMasterVol", RK_PT_U32, 0, this, getVolume<snd::kCategoryEnv>, setVolume<snd::kCategoryEnv>);
    list.addAccessor("VoiceMasterVol", RK_PT_U32, 0, this, getVolume<snd::kCategoryVoice>, setVolume<snd::kCategoryVoice>);
    list.addAccessor("SystemMasterVol", RK_PT_U32, 0, this, getVolume<snd::kCategorySystem>,
                     setVolume<snd::kCategorySystem>);
    list.addGroupEnd();

    list.addGroup("Doppler");
    list.add("DopplerMasterScaler", RK_PT_F32, &mDopplerMasterScaler, this);
    list.addGroupEnd();

    list.addGroup("SpeakerAngle");
    list.addAccessor("LeftFront", RK_PT_F32, 0, this, getAngle<0>, setAngle<0>);
    list.addAccessor("RightFront", RK_PT_F32, 0, this, getAngle<1>, setAngle<1>);
    list.addAccessor("LeftRear", RK_PT_F32, 0, this, getAngle<2>, setAngle<2>);
    list.addAccessor("RightRear", RK_PT_F32, 0, this, getAngle<3>, setAngle<3>);
    list.addEvent("Default", this, [](RkObject* o) { static_cast<S*>(o)->setDefaultSpeakerAngles(); });
    list.addEvent("ITU-R", this, [](RkObject* o) { static_cast<S*>(o)->setItuSpeakerAngles(); });
    list.addGroupEnd();

    list.addGroup("Device");
    list.add("DeviceEnable", RK_PT_BOOL, &mDeviceEnable, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("WaveFile", RK_PT_STRING, &mWaveFile, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addGroupEnd();
    list.addGroup("Caps");
    list.add("Driver", RK_PT_STRING, &mDeviceDriver, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("Name", RK_PT_STRING, &mDeviceName, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addAccessor("Channels", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this,
                     [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<S*>(o)->outputChannels(); },
                     nullptr);
    list.addGroupEnd();

    list.addGroup("Limitter");
    list.add("mLimitterThreshold", RK_PT_F32, &mLimitterThreshold, this);
    list.add("mLimitterResponseRate", RK_PT_F32, &mLimitterResponseRate, this);
    list.add("mCurrentLimitterScale", RK_PT_F32, &mCurrentLimitterScale, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addGroupEnd();

    list.addGroup("Quality");
    list.addAccessor("SeVoiceNum", RK_PT_U32, 0, this, rkGetter<&S::seVoiceNum>, rkSetter<&S::setSeVoiceNum>);
    list.addAccessor(
        "StreamVoiceNum", RK_PT_U32, 0, this, [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<S*>(o)->mStreamVoiceNum; },
        [](RkObject* o, const void* in) {
            S* s = static_cast<S*>(o);
            s->setQuality(s->mSeVoiceNum, *static_cast<const u32*>(in), s->mReverbQuality, s->mCategoryEQ, s->mVoiceLPF);
        });
    list.addAccessor(
        "VoiceLPF", RK_PT_BOOL, 0, this, [](RkObject* o, void* out) { *static_cast<bool*>(out) = static_cast<S*>(o)->mVoiceLPF; },
        [](RkObject* o, const void* in) {
            S* s = static_cast<S*>(o);
            s->setQuality(s->mSeVoiceNum, s->mStreamVoiceNum, s->mReverbQuality, s->mCategoryEQ, *static_cast<const bool*>(in));
        });
    list.addAccessor("ReverbQuality", RK_PT_S32, 0, this, rkGetter<&S::reverbQuality>, rkSetter<&S::setReverbQuality>);
    list.addAccessor("CategoryEQ", RK_PT_BOOL, 0, this, rkGetter<&S::categoryEq>, rkSetter<&S::setCategoryEq>);
    list.addGroupEnd();
}

void sSoundN::addMenuProperties(RkPropertyList& list)
{
    list.addPageBegin("Sound");
    addProperties(list);
    static const char* const kCategoryNames[snd::kCategoryEqualisers] = {"CategoryEQ0", "CategoryEQ1", "CategoryEQ2",
                                                                         "CategoryEQ3"};
    for (u32 i = 0; i < snd::kCategoryEqualisers; ++i) {
        list.addPageBegin(kCategoryNames[i]);
        categoryEqualiser(i).addProperties(list);
        list.addPageEnd();
    }
    list.addPageEnd();
}
