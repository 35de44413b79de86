/*
 * Loads the distance and directional gain tables and answers the sound system's factor lookups
 * from the parsed images. Each load reads the file, parses it into a fresh image, and replaces
 * mImage only after parsing succeeds. Lookups have no failure path: an id out of range, an unknown
 * pair or a missing curve gives 1.
 */
#include "sound/sound_curve_set.h"

#include "sound/sound_table_resource.h"

RK_REGISTER_CLASS(rSoundCurveSet, cResource)
RK_REGISTER_CLASS(rSoundDirectionalSet, cResource)

bool rSoundCurveSet::load(RkStream& stream)
{
    std::vector<u8> bytes;
    return soundReadTableFile(*this, stream, kSoundTableFileLimit, bytes, mError) && loadFile(bytes);
}

bool rSoundCurveSet::loadFile(const std::vector<u8>& bytes)
{
    SoundCurveSetImage image;
    std::string error;
    if (!parseSoundCurveSetFile(RkBinaryView(bytes), image, error))
        return soundTableRefuse(*this, mError, error);
    mImage = std::move(image);
    mError.clear();
    return true;
}

// which picks the row's curve: 0 volume, 1 effect, any other value low frequency.
f32 rSoundCurveSet::factor(s32 id, u32 which, f32 distance) const
{
    if (id < 0 || size_t(id) >= mImage.rows.size())
        return 1.0f;
    const SoundCurveRow& row = mImage.rows[size_t(id)];
    const s16 index = which == 0 ? row.volume : which == 1 ? row.effect : row.lowFrequency;
    return index < 0 ? 1.0f : mImage.curves[size_t(index)].at(distance);
}

bool rSoundDirectionalSet::load(RkStream& stream)
{
    std::vector<u8> bytes;
    return soundReadTableFile(*this, stream, kSoundTableFileLimit, bytes, mError) && loadFile(bytes);
}

bool rSoundDirectionalSet::loadFile(const std::vector<u8>& bytes)
{
    SoundDirectionalSetImage image;
    std::string error;
    if (!parseSoundDirectionalSetFile(RkBinaryView(bytes), image, error))
        return soundTableRefuse(*this, mError, error);
    mImage = std::move(image);
    mError.clear();
    return true;
}

f32 rSoundDirectionalSet::directionalFactor(s32 id, f32 position) const
{
    // Linear search over the pairs; with duplicate ids, the first pair wins.
    for (const SoundDirectionalPair& pair : mImage.pairs)
        if (pair.id == id)
            return pair.curve < 0 ? 1.0f : mImage.curves[size_t(pair.curve)].at(position);
    return 1.0f;
}
