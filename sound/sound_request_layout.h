#pragma once
// Where the shared fields of a request entry lie in an effect entry (156 bytes) and a stream
// entry (164 bytes), and their reading and writing. Bytes no field names are zero padding.
#include "foundation/binary_view.h"
#include "sound/sound_file_bytes.h"
#include "sound/sound_request_entry.h"

struct SoundEntryLayout {
    u32 size;
    u32 reqNo, category, command, global, id1, id2, id3, priority, prioMode, limit, link, pan, pitchShift, effectSend,
        lfeSend, randomReqNo, delayTimer, bookingTimer, centerVolume, volumeCurve, effectCurve, lfeCurve,
        directionalCurve, eqNo, eqEffectNo, effectNo, interiorDistance, dopplerScaler, freeArea, randomVolumeMax,
        randomVolumeMin, randomPitchMax, randomPitchMin, speakerSet;
};

extern const SoundEntryLayout kEffectEntryLayout;
extern const SoundEntryLayout kStreamEntryLayout;

void readEntryFields(const RkBinaryView& file, u64 at, const SoundEntryLayout& layout, SoundRequestEntry& out);
void writeEntryFields(SoundFileBytes& file, size_t at, const SoundEntryLayout& layout, const SoundRequestEntry& entry);
