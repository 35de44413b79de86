/*
 * Places the shared fields of a request entry at fixed byte offsets within one record, with one
 * offset table for effect records and another for stream records. readEntryFields and
 * writeEntryFields take the record's start and a layout, so one reader and one writer serve both
 * table kinds. They cover only the members of SoundRequestEntry; the fields that each derived
 * entry adds are not read or written here. The two functions must stay field-for-field mirrors,
 * each using the same layout member, or a written record will not read back the same.
 */
#include "sound/sound_request_layout.h"

// These offsets are added to a record's start by both functions below.
const SoundEntryLayout kEffectEntryLayout = {
    156, 0, 4, 8, 12, 14, 16, 18, 20, 21, 24, 28, 36, 40, 44, 48, 52, 56, 60, 64,
    68, 72, 76, 80, 84, 86, 88, 92, 96, 100, 132, 134, 136, 138, 144,
};

const SoundEntryLayout kStreamEntryLayout = {
    164, 0, 4, 8, 20, 22, 24, 26, 28, 29, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68,
    72, 76, 80, 84, 88, 90, 92, 96, 100, 108, 140, 142, 144, 146, 152,
};

void readEntryFields(const RkBinaryView& f, u64 at, const SoundEntryLayout& l, SoundRequestEntry& e)
{
    // The 16 bits are read unsigned and reinterpreted as signed, so a stored 0xFFFF reads back as
    // -1, the "none" value of id1..3, link, eqNo and eqEffectNo.
    auto s16At = [&](u32 offset) { return s16(f.u16At(at + offset)); };
    e.reqNo = f.u16At(at + l.reqNo);
    e.category = f.u32At(at + l.category);
    e.command = f.u32At(at + l.command);
    e.global = f.u8At(at + l.global);
    e.id1 = s16At(l.id1);
    e.id2 = s16At(l.id2);
    e.id3 = s16At(l.id3);
    e.priority = f.u8At(at + l.priority);
    e.prioMode = f.u8At(at + l.prioMode);
    e.limit = f.u32At(at + l.limit);
    e.link = s16At(l.link);
    e.pan = s16At(l.pan);
    e.pitchShift = f.s32At(at + l.pitchShift);
    e.effectSend = f.u32At(at + l.effectSend);
    e.lfeSend = f.u32At(at + l.lfeSend);
    e.randomReqNo = f.u32At(at + l.randomReqNo);
    e.delayTimer = f.u32At(at + l.delayTimer);
    e.bookingTimer = f.u32At(at + l.bookingTimer);
    e.centerVolume = f.u32At(at + l.centerVolume);
    e.volumeCurveID = f.s32At(at + l.volumeCurve);
    e.effectCurveID = f.s32At(at + l.effectCurve);
    e.lfeCurveID = f.s32At(at + l.lfeCurve);
    e.directionalCurveID = f.s32At(at + l.directionalCurve);
    e.eqNo = s16At(l.eqNo);
    e.eqEffectNo = s16At(l.eqEffectNo);
    e.effectNo = s16At(l.effectNo);
    e.interiorDistance = f.f32At(at + l.interiorDistance);
    e.dopplerScaler = f.f32At(at + l.dopplerScaler);
    // freeArea is eight s32 values, 4 bytes apart: offsets freeArea + 0, 4, ..., 28.
    for (u32 i = 0; i < 8; ++i)
        e.freeArea[i] = f.s32At(at + l.freeArea + 4 * i);
    e.randomVolumeMax = s16At(l.randomVolumeMax);
    e.randomVolumeMin = s16At(l.randomVolumeMin);
    e.randomPitchMax = s16At(l.randomPitchMax);
    e.randomPitchMin = s16At(l.randomPitchMin);
    e.speakerSet = f.s32At(at + l.speakerSet);
}

void writeEntryFields(SoundFileBytes& f, size_t at, const SoundEntryLayout& l, const SoundRequestEntry& e)
{
    // A field added to the reader must be added here at the same layout member, or converting and
    // reloading will lose it.
    f.putU16(at + l.reqNo, e.reqNo);
    f.putU32(at + l.category, e.category);
    f.putU32(at + l.command, e.command);
    f.putU8(at + l.global, e.global);
    f.putS16(at + l.id1, e.id1);
    f.putS16(at + l.id2, e.id2);
    f.putS16(at + l.id3, e.id3);
    f.putU8(at + l.priority, e.priority);
    f.putU8(at + l.prioMode, e.prioMode);
    f.putU32(at + l.limit, e.limit);
    f.putS16(at + l.link, e.link);
    f.putS16(at + l.pan, e.pan);
    f.putS32(at + l.pitchShift, e.pitchShift);
    f.putU32(at + l.effectSend, e.effectSend);
    f.putU32(at + l.lfeSend, e.lfeSend);
    f.putU32(at + l.randomReqNo, e.randomReqNo);
    f.putU32(at + l.delayTimer, e.delayTimer);
    f.putU32(at + l.bookingTimer, e.bookingTimer);
    f.putU32(at + l.centerVolume, e.centerVolume);
    f.putS32(at + l.volumeCurve, e.volumeCurveID);
    f.putS32(at + l.effectCurve, e.effectCurveID);
    f.putS32(at + l.lfeCurve, e.lfeCurveID);
    f.putS32(at + l.directionalCurve, e.directionalCurveID);
    f.putS16(at + l.eqNo, e.eqNo);
    f.putS16(at + l.eqEffectNo, e.eqEffectNo);
    f.putS16(at + l.effectNo, e.effectNo);
    f.putF32(at + l.interiorDistance, e.interiorDistance);
    f.putF32(at + l.dopplerScaler, e.dopplerScaler);
    for (u32 i = 0; i < 8; ++i)
        f.putS32(at + l.freeArea + 4 * i, e.freeArea[i]);
    f.putS16(at + l.randomVolumeMax, e.randomVolumeMax);
    f.putS16(at + l.randomVolumeMin, e.randomVolumeMin);
    f.putS16(at + l.randomPitchMax, e.randomPitchMax);
    f.putS16(at + l.randomPitchMin, e.randomPitchMin);
    f.putS32(at + l.speakerSet, e.speakerSet);
}
