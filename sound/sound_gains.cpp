/*
 * Computes one voice's speaker gain rows, effect sends, Doppler shift and final pitch from its
 * volumes, envelope, position and the listeners. computeVoiceGains first turns the master volume,
 * envelope and fade into dry, effect and low-frequency send levels. It then takes one of three
 * paths: panSpeakerSet when the voice's speaker set has the voice's channel count, panMono for
 * one-channel voices, or fixed channel rows for stereo and six-channel voices. The two panning
 * paths report a mean listener distance, which computeVoiceGains differences against the distance
 * kept on the voice from the previous frame to get the Doppler shift.
 */
#include "sound/sound_gains.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sound/sound_curves.h"
#include "sound/sound_doppler.h"

using namespace snd;

namespace {

// The voice's own mask wins, cut to its low four bits. A zero mask falls back to the active
// listener alone; for example, activeListener 6 gives 1 << 2 = 4.
u32 listenerMaskOf(const SoundVoice& v, const SoundGainContext& c)
{
    return v.listenerMask ? v.listenerMask & 15 : 1u << (c.activeListener & 3);
}

f32 listenerVolume(const SoundListenerView& l) { return l.mute ? 0.0f : l.volume; }

// `which` picks the curve: 0 is volume, 1 is effect, and any other value is low frequency. Without
// a curve table every factor is 1.
f32 distanceFactor(const SoundGainContext& c, int which, s32 id, f32 d)
{
    if (!c.curves)
        return 1.0f;
    return which == 0 ? c.curves->volumeFactor(id, d) : which == 1 ? c.curves->effectFactor(id, d)
                                                               : c.curves->lowFrequencyFactor(id, d);
}

f32 directionalFactor(const SoundGainContext& c, s32 id, f32 angle)
{
    return c.directional ? c.directional->directionalFactor(id, soundDirectionalPosition(angle)) : 1.0f;
}

struct Sends {
    f32 dry, effect, lowFrequency;
};

// A mono source: one row of speaker gains, its low-frequency and effect sends; returns whether
// any listener heard it (for the mean distance of the Doppler shift).
void panMono(SoundVoice& v, const SoundGainContext& c, const Sends& s, f32& meanDistance, u32& heard)
{
    // Only a voice with pan -1 and a position mode is placed by listener geometry. Any other voice
    // uses its pan as a fixed angle, with distance 0 and no distance curves.
    const bool positioned = v.pan == -1 && v.positionMode != SoundPositionMode::None;
    const u32 mask = listenerMaskOf(v, c);
    f32 row[kBusChannels] = {};
    f32 totalSum = 0.0f, totalMax = 0.0f, lowMax = 0.0f, effectMax = 0.0f;
    u32 contributors = 0;
    meanDistance = 0.0f;
    heard = 0;
    for (u32 i = 0; i < kListeners; ++i) {
        if (!(mask & (1u << i)))
            continue;
        const SoundListenerView& l = c.listeners[i];
        const f32 lv = listenerVolume(l);
        // An unpositioned voice's angle is its pan times 16; for example, pan 4 gives 64.
        f32 angle = f32(v.pan) * 16.0f, distance = 0.0f;
        f32 volumeCurve = 1.0f, effectCurve = 1.0f, lowCurve = 1.0f;
        if (positioned) {
            angle = soundDirectionAngle(rkTransformPoint(v.position, l.listening));
            distance = rkDistance(v.position, l.listener.translation());
            // A non-finite distance counts as 0, so the curves and the mean distance stay finite.
            if (!std::isfinite(distance))
                distance = 0.0f;
            volumeCurve = distanceFactor(c, 0, v.volumeCurve, distance);
            effectCurve = distanceFactor(c, 1, v.effectCurve, distance);
            lowCurve = distanceFactor(c, 2, v.lowFrequencyCurve, distance);
            meanDistance += distance;
            ++heard;
        }
        const f32 direction = directionalFactor(c, v.directionalCurve, angle);
        const SpeakerWeights w =
            panDirection(c.layout, angle, distance, positioned ? v.interiorDistance : 0.0f, f32(v.centreVolume));
        f32 total = 0.0f;
        for (u32 ch = 0; ch < kBusChannels; ++ch) {
            const f32 g = s.dry * lv * direction * volumeCurve * w.w[ch];
            row[ch] += g;
            total += g;
        }
        totalSum += total;
        totalMax = total > totalMax ? total : totalMax;
        ++contributors;
        const f32 low = s.lowFrequency * lv * direction * lowCurve;
        const f32 effect = s.effect * lv * direction * effectCurve;
        lowMax = low > lowMax ? low : lowMax;
        effectMax = effect > effectMax ? effect : effectMax;
    }
    // Rows from several listeners are summed, then scaled so their total equals the loudest single
    // listener's total. For example, totals of 0.6 and 0.2 sum to 0.8 and are scaled by 0.6 / 0.8
    // = 0.75. The low-frequency and effect sends take the maximum instead.
    const f32 scale = contributors > 1 && totalSum > 0.0f ? totalMax / totalSum : 1.0f;
    for (u32 ch = 0; ch < kBusChannels; ++ch)
        v.gains[0][ch] = row[ch] * scale;
    // This overwrites whatever panDirection put into the low-frequency column with the loudest
    // listener's low-frequency send.
    v.gains[0][kLowFrequency] = lowMax;
    v.effectGains[0] = effectMax;
    // The mean covers only positioned listeners. An unpositioned voice leaves heard at 0, which
    // turns its Doppler shift off.
    if (heard)
        meanDistance /= f32(heard);
}

// The facing axis of a speaker: +z turned about x, then y, then z (only y in listener space).
RkVec3 speakerAxis(const SoundSpeaker& sp, u32 coordinate)
{
    // Coordinate 0 uses only the y turn; every other coordinate uses the product X * Y * Z.
    RkMatrix44 turn = coordinate == 0 ? rkRotationY(sp.orientation.y)
                                      : rkRotationX(sp.orientation.x) * rkRotationY(sp.orientation.y) *
                                            rkRotationZ(sp.orientation.z);
    return rkTransformVector(RkVec3(0, 0, 1), turn);
}

// Each source channel k is one virtual speaker. Its position and axis are moved into each
// listener's space: coordinate 1 from the world, coordinate 2 through the voice's positionMatrix
// first, and 0 as given. Both are averaged over the masked listeners and then panned like a mono
// source at the mean position.
void panSpeakerSet(SoundVoice& v, const SoundGainContext& c, const Sends& s, f32& meanDistance, u32& heard)
{
    const SoundSpeakerSet& set = *v.speakerSet;
    const u32 mask = listenerMaskOf(v, c);
    const u32 channels = v.channels < kMaxSourceChannels ? v.channels : kMaxSourceChannels;
    meanDistance = 0.0f;
    heard = 0;
    for (u32 k = 0; k < channels; ++k) {
        const SoundSpeaker& sp = set.speakers[k];
        RkVec3 position;
        f32 speakerFactor = 0.0f, listenersVolume = 0.0f;
        u32 count = 0;
        for (u32 i = 0; i < kListeners; ++i) {
            if (!(mask & (1u << i)))
                continue;
            const SoundListenerView& l = c.listeners[i];
            RkVec3 p = sp.position;
            RkVec3 axis = speakerAxis(sp, set.coordinate);
            if (set.coordinate == 1) {
                p = rkTransformPoint(p, l.listening);
                axis = rkTransformVector(axis, l.listening);
            } else if (set.coordinate == 2) {
                p = rkTransformPoint(rkTransformPoint(p, v.positionMatrix), l.listening);
                axis = rkTransformVector(rkTransformVector(axis, v.positionMatrix), l.listening);
            }
            f32 factor = 1.0f;
            if (sp.curve) {
                const f32 length = rkLength(p) * rkLength(axis);
                // The cosine measures the angle between the speaker's axis and the direction back
                // to the listener at the origin (-p). A zero-length vector counts as facing the
                // listener. After clamping, angle / pi maps facing the listener to 0 and facing
                // away to 1 on the curve.
                const f32 cosine = length > 0.0f ? -rkDot(axis, p) / length : 1.0f;
                const f32 angle = std::acos(cosine < -1.0f ? -1.0f : cosine > 1.0f ? 1.0f : cosine);
                factor = sp.curve->at(angle / kRkPi);
            }
            position += p;
            speakerFactor += factor;
            listenersVolume += listenerVolume(l);
            ++count;
        }
        // A speaker that no listener hears keeps the zeroed row from computeVoiceGains.
        if (count == 0)
            continue;
        position = position / f32(count);
        speakerFactor /= f32(count);
        listenersVolume /= f32(count);
        const f32 distance = rkLength(position);
        const f32 angle = soundDirectionAngle(position);
        meanDistance += distance;
        ++heard;
        const SpeakerWeights w = panDirection(c.layout, angle, distance, v.interiorDistance, f32(v.centreVolume));
        // Unlike panMono, the listener volume here is the mean over the masked listeners.
        const f32 rowGain = speakerFactor * directionalFactor(c, v.directionalCurve, angle) *
                            distanceFactor(c, 0, v.volumeCurve, distance) * s.dry * listenersVolume;
        for (u32 ch = 0; ch < kBusChannels; ++ch)
            v.gains[k][ch] = w.w[ch] * rowGain;
        v.gains[k][kLowFrequency] =
            speakerFactor * distanceFactor(c, 2, v.lowFrequencyCurve, distance) * s.lowFrequency * listenersVolume;
        v.effectGains[k] = speakerFactor * distanceFactor(c, 1, v.effectCurve, distance) * s.effect * listenersVolume;
    }
    if (heard)
        meanDistance /= f32(heard);
}

} // namespace

void computeVoiceGains(SoundVoice& v, const SoundGainContext& c)
{
    // Cleared first so that rows the chosen path never writes stay silent: channels past the
    // source's and unheard speakers.
    std::memset(v.gains, 0, sizeof v.gains);
    std::memset(v.effectGains, 0, sizeof v.effectGains);
    // A missing master table or an out-of-range category counts as full scale, 127. For example,
    // master 64 with envelope level 0.5 gives e = 64 / 127 * 0.5, about 0.252.
    const f32 master = c.masterVolumes && v.category < kCategoryCount ? f32(c.masterVolumes[v.category]) : 127.0f;
    const f32 e = master / 127.0f * v.envelope.level;
    // A stream's fade may lift its volume above the one it started with, never past full scale.
    auto faded = [&v, e](s32 value) { return e * std::min(f32(value) * v.fadeLevel, 127.0f) / 127.0f; };
    // For example, volume 100 with fadeLevel 1.5 gives min(150, 127) = 127, so the dry send is e.
    const Sends s = {faded(v.volume), faded(v.effectSend), faded(v.lowFrequencySend)};

    f32 meanDistance = 0.0f;
    u32 heard = 0;
    // A speaker set whose channel count differs from the voice's is ignored, and the voice falls
    // to the mono or fixed-row paths.
    if (v.speakerSet && v.speakerSet->channels == v.channels) {
        panSpeakerSet(v, c, s, meanDistance, heard);
    } else if (v.channels == 1) {
        panMono(v, c, s, meanDistance, heard);
    } else {
        // Stereo: the front pair; six channels: each to its own, the fourth as low frequency. Heard
        // while any listener of the voice's mask is.
        const u32 mask = listenerMaskOf(v, c);
        f32 lv = 0.0f;
        for (u32 i = 0; i < kListeners; ++i)
            if (mask & (1u << i))
                lv = listenerVolume(c.listeners[i]) > lv ? listenerVolume(c.listeners[i]) : lv;
        if (v.channels == 2) {
            v.gains[0][kFrontLeft] = v.gains[1][kFrontRight] = s.dry * lv;
            // Stereo splits the effect send evenly over its two channels; the six-channel path
            // below gives each channel one sixth.
            v.effectGains[0] = v.effectGains[1] = s.effect * lv * 0.5f;
        } else {
            for (u32 k = 0; k < v.channels && k < kMaxSourceChannels; ++k) {
                // Source channel k feeds only bus channel k, the diagonal of the gain matrix.
                v.gains[k][k] = (k == kLowFrequency ? s.lowFrequency : s.dry) * lv;
                v.effectGains[k] = s.effect * lv * 0.16667f;
            }
        }
    }

    // Doppler from the change of the mean distance since the last frame.
    if (heard) {
        // The first heard frame only records the distance and leaves dopplerCents as it was. The
        // speed needs two distances.
        if (v.hasMeanDistance) {
            const f32 speed = dopplerRadialSpeed(meanDistance - v.meanDistance, c.fps, c.deltaTime);
            v.dopplerCents = dopplerShiftCents(speed, c.speedOfSound, v.dopplerScaler, c.dopplerMaster);
        }
        v.meanDistance = meanDistance;
        // A non-finite mean is stored but marked unusable, so the next frame does not difference
        // against it.
        v.hasMeanDistance = std::isfinite(meanDistance);
    } else {
        // The stereo and six-channel paths leave heard at 0, so those voices never get a Doppler
        // shift.
        v.dopplerCents = 0.0f;
        v.hasMeanDistance = false;
    }

    for (auto& row : v.gains)
        for (f32& g : row)
            g = std::isfinite(g) ? g : 0.0f;
    for (f32& g : v.effectGains)
        g = std::isfinite(g) ? g : 0.0f;
    const f32 pitch = v.basePitch + v.dopplerCents + f32(v.pitch);
    v.pitchCents = std::isfinite(pitch) ? pitch : 0.0f;
}
