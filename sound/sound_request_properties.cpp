/*
 * Publishes an entry's shared fields to a property list under their member names. Each add gives
 * the name, a type tag and the field's address, with `o` passed through as the owner each time.
 * The eight free-area slots are added in a loop between the fixed fields.
 */
#include "sound/sound_request_properties.h"

void addSoundRequestEntryProperties(RkPropertyList& list, SoundRequestEntry& e, RkObject* o)
{
    // One name for each of the eight freeArea elements. The loop below adds them in order 0-7, so
    // the table and the loop bound stay at 8 together.
    static const char* const kFreeAreaNames[8] = {"mFreeArea00", "mFreeArea01", "mFreeArea02", "mFreeArea03",
                                                  "mFreeArea04", "mFreeArea05", "mFreeArea06", "mFreeArea07"};
    // The tags follow the field types: U16 for the request number, S16 for ids, link, pan and EQ
    // numbers, S32 for pitch shift and curve ids, and F32 for distances.
    list.add("mReqNo", RK_PT_U16, &e.reqNo, o);
    list.add("mCategory", RK_PT_U32, &e.category, o);
    list.add("mCommand", RK_PT_U32, &e.command, o);
    list.add("mGlobal", RK_PT_U8, &e.global, o);
    list.add("mID_1", RK_PT_S16, &e.id1, o);
    list.add("mID_2", RK_PT_S16, &e.id2, o);
    list.add("mID_3", RK_PT_S16, &e.id3, o);
    list.add("mPriority", RK_PT_U8, &e.priority, o);
    list.add("mPrioMode", RK_PT_U8, &e.prioMode, o);
    list.add("mLimit", RK_PT_U32, &e.limit, o);
    list.add("mLink", RK_PT_S16, &e.link, o);
    list.add("mPan", RK_PT_S16, &e.pan, o);
    list.add("mPitchShift", RK_PT_S32, &e.pitchShift, o);
    list.add("mEffectSend", RK_PT_U32, &e.effectSend, o);
    list.add("mLFESend", RK_PT_U32, &e.lfeSend, o);
    list.add("mRandomReqNo", RK_PT_U32, &e.randomReqNo, o);
    list.add("mDelayTimer", RK_PT_U32, &e.delayTimer, o);
    list.add("mBookingTimer", RK_PT_U32, &e.bookingTimer, o);
    list.add("mCenterVolume", RK_PT_U32, &e.centerVolume, o);
    list.add("mVolumeCurveID", RK_PT_S32, &e.volumeCurveID, o);
    list.add("mEffectCurveID", RK_PT_S32, &e.effectCurveID, o);
    list.add("mLFECurveID", RK_PT_S32, &e.lfeCurveID, o);
    list.add("mDirectionalCurveID", RK_PT_S32, &e.directionalCurveID, o);
    list.add("mEqNo", RK_PT_S16, &e.eqNo, o);
    list.add("mEqEffectNo", RK_PT_S16, &e.eqEffectNo, o);
    list.add("mEffectNo", RK_PT_S16, &e.effectNo, o);
    list.add("mInteriorDistance", RK_PT_F32, &e.interiorDistance, o);
    list.add("mDopplerScaler", RK_PT_F32, &e.dopplerScaler, o);
    for (u32 i = 0; i < 8; ++i)
        list.add(kFreeAreaNames[i], RK_PT_S32, &e.freeArea[i], o);
    list.add("mRandomVolumeMax", RK_PT_S16, &e.randomVolumeMax, o);
    list.add("mRandomVolumeMin", RK_PT_S16, &e.randomVolumeMin, o);
    list.add("mRandomPitchMax", RK_PT_S16, &e.randomPitchMax, o);
    list.add("mRandomPitchMin", RK_PT_S16, &e.randomPitchMin, o);
}
