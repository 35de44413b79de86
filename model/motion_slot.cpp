/*
 * Runs one motion slot of a model unit. start() binds a motion or empties the slot and resets
 * playback. advance() runs down the blend-in and fade-out counters and then moves the frame
 * through advanceFrame(), which clamps or wraps it, sets STATE_END and STATE_CROSSED, and gathers
 * sequence bits over the frames passed. Root channels are sampled at sampleFrame().
 * takeRootChange() gives the change since mPrevTrans and mPrevQuat, and loopRoot() shifts those by
 * one mBaseTrans and mBaseQuat per loop passed, so a wrap adds each loop's root movement to the
 * next change. Setting mMotionNo as a property replays through the owner when there is one.
 */
#include "model/motion_slot.h"

#include <algorithm>
#include <cmath>

#include "foundation/property.h"

RK_REGISTER_CLASS(uModel::Motion, RkObject)

namespace {

// The frames of one loop, for properties that may have been edited to anything.
struct Loop {
    f64 start = 0;
    f64 end = 0;
    f64 length() const { return end - start; }
};

// q to the power k: the same axis, k times the angle.
RkQuat quatPower(const RkQuat& q, f64 k)
{
    // For a unit quaternion this is the sine of half the angle, and the angle is 2 x atan2(v, w).
    const f32 v = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (v < kRkEpsilon)
        return RkQuat::identity();
    const f64 angle = 2.0 * std::atan2(f64(v), f64(q.w));
    // The angle is reduced modulo 4 pi, after which a quaternion repeats.
    return rkQuatAxisAngle({q.x, q.y, q.z}, f32(std::fmod(angle * k, 4.0 * kRkPi)));
}

bool overlaps(f64 start, f64 end, f32 from, f32 to)
{
    // Entries with length count when they reach past `from` and start no later than `to`. A
    // zero-length entry counts when its start lies within from..to; for example, an entry at 5..5
    // counts for from 3, to 6.
    return start <= to && (end > from || (end == start && start >= from));
}

} // namespace

void uModel::Motion::start(const MotionData* motion, s16 number)
{
    // A motion started over one that is playing blends in from the held pose over kBlendFrames at
    // weight 1; one started in an empty slot shows at once.
    const bool wasPlaying = mpData != nullptr;
    // Only the two root attribute bits survive a start; every other bit, ATTR_CLAMP included, is
    // set afresh.
    const u16 kept = mAttr & (ATTR_NO_ROOT_TRANS | ATTR_NO_ROOT_QUAT);
    // A negative number empties the slot even when a motion is given.
    if (number < 0)
        motion = nullptr;
    mpData = motion;
    mMotionNo = motion ? number : -1;
    mBindings.clear();
    mKept.clear();
    mCursor.assign(motion ? motion->tracks.size() : 0, MotionTrackCursor{});
    mRootTransTrack = mRootQuatTrack = -1;
    mRootTransCursor = mRootQuatCursor = {};
    mOutFrame = mOutCount = 0;
    for (u32& s : mSequence)
        s = 0;
    for (u32& s : mPrevSequence)
        s = 0;
    mFrame = 0;
    mSpeed = 1;
    mBlend = 1;
    mPrevTrans = {};
    mPrevQuat = RkQuat::identity();
    if (!motion) {
        mState = STATE_END;
        mAttr = kept;
        mFrameMax = mLoopFrame = 0;
        mInterFrame = mInterCount = mInterWeight = 0;
        mBaseTrans = {};
        mBaseQuat = RkQuat::identity();
        return;
    }
    for (u32 i = 0; i < motion->tracks.size(); ++i) {
        const u8 channel = motion->tracks[i].channel;
        if (channel == lmt::CH_ROOT_TRANSLATION && mRootTransTrack < 0)
            mRootTransTrack = s32(i);
        if (channel == lmt::CH_ROOT_ROTATION && mRootQuatTrack < 0)
            mRootQuatTrack = s32(i);
    }
    // Frame counts beyond the s32 range are cut to its maximum.
    mFrameMax = s32(std::min<u32>(motion->frameCount, 0x7FFFFFFF));
    mLoopFrame = motion->loopFrame;
    // A motion that does not loop is clamped at its ends.
    mAttr = kept | (motion->loops() ? 0 : ATTR_CLAMP);
    mBaseTrans = kept & ATTR_NO_ROOT_TRANS ? RkVec3{} : motion->rootTrans;
    mBaseQuat = kept & ATTR_NO_ROOT_QUAT ? RkQuat::identity() : motion->rootQuat;
    mState = STATE_STARTED | (motion->hasScale() ? STATE_SCALE : 0);
    mInterFrame = kBlendFrames;
    mInterCount = wasPlaying ? kBlendFrames : 0;
    mInterWeight = wasPlaying ? 1 : 0;
    // The root moves from where it stands at frame 0.
    mPrevTrans = rootTranslation();
    mPrevQuat = rootRotation();
}

void uModel::Motion::fadeOut(f32 frames)
{
    if (!mpData)
        return;
    // A fade of zero, negative or NaN length clears the slot at once.
    if (!(frames > 0)) {
        clear();
        return;
    }
    mOutFrame = mOutCount = frames;
}

f32 uModel::Motion::weight() const
{
    // mOutCount / mOutFrame runs from 1 down to 0 and is shaped by the ease curve.
    const f32 out = mOutFrame > 0 ? mInterCurve(mOutCount / mOutFrame) : 1.0f;
    return mBlend * out;
}

void uModel::Motion::advance(f32 step)
{
    // STATE_CROSSED lasts one advance. Each sequence track's bits move to mPrevSequence and are
    // rebuilt from the frames passed this time.
    mState &= ~STATE_CROSSED;
    for (u32 s = 0; s < lmt::kSequenceTracks; ++s) {
        mPrevSequence[s] = mSequence[s];
        mSequence[s] = 0;
    }
    if (!mpData) {
        mState |= STATE_END;
        return;
    }
    // A non-finite step is treated as no time passing.
    if (!std::isfinite(step))
        step = 0;
    if (mInterCount > 0) {
        mInterCount = std::max(0.0f, mInterCount - step);
        // The blend weight follows the curve from 1 down to 0 as the count runs out; once it
        // reaches 0, the slot's own samples show unchanged.
        mInterWeight = mInterCount > 0 && mInterFrame > 0 ? mInterCurve(mInterCount / mInterFrame) : 0.0f;
    } else {
        mInterWeight = 0;
    }
    if (mOutFrame > 0) {
        mOutCount -= step;
        // A completed fade empties the slot and skips the frame advance.
        if (mOutCount <= 0) {
            clear();
            return;
        }
    }
    // A paused slot still blends in and fades out; only its frame stands still.
    if (!(mAttr & ATTR_PAUSE))
        advanceFrame(mSpeed * step);
}

void uModel::Motion::advanceFrame(f32 delta)
{
    if (!std::isfinite(delta) || !std::isfinite(mFrame))
        return;
    const f64 from = mFrame;
    f64 f = from + delta;
    if (mFrameMax <= 0) {
        mFrame = 0;
        return;
    }
    const f64 last = f64(mFrameMax) - 1;
    // Clamped motions, and those with a negative loop frame, stop at frame 0 or the last frame.
    // STATE_CROSSED is raised only on the advance that first reaches the end.
    if (clamped() || mLoopFrame < 0) {
        const f64 stop = delta >= 0 ? last : 0;
        const bool past = delta >= 0 ? f > last : f < 0;
        if (past) {
            if (!(mState & STATE_END))
                mState |= STATE_CROSSED;
            mState |= STATE_END;
            f = stop;
        } else {
            mState &= ~STATE_END;
        }
        raiseEvents(f32(std::min(from, f)), f32(std::max(from, f)));
        mFrame = f32(f);
        return;
    }
    // The loop's start is cut to the last frame and its end is mFrameMax. For example, with 20
    // frames, loop frame 5, frame 18 and a step of 30: over = 43, loops = floor(43 / 15) = 2 and
    // the new frame is 5 + 13 = 18. Events cover 18..20, one whole loop and then 5..18, and
    // loopRoot(2) runs.
    const Loop loop{f64(std::min(mLoopFrame, mFrameMax - 1)), f64(mFrameMax)};
    if (delta >= 0 && f >= loop.end) {
        // One remainder, however many loops the step passes.
        const f64 over = f - loop.start;
        const f64 loops = std::floor(over / loop.length());
        mState |= STATE_CROSSED;
        raiseEvents(f32(from), f32(loop.end));
        f = loop.start + std::fmod(over, loop.length());
        if (loops > 1)
            raiseEvents(f32(loop.start), f32(loop.end));
        raiseEvents(f32(loop.start), f32(f));
        loopRoot(loops);
    } else if (delta < 0 && from >= loop.start && f < loop.start) {
        const f64 under = loop.end - f;
        f64 loops = std::floor(under / loop.length());
        mState |= STATE_CROSSED;
        raiseEvents(f32(loop.start), f32(from));
        f = loop.end - std::fmod(under, loop.length());
        if (f >= loop.end) { // landed on the loop's start itself
            f = loop.start;
            loops -= 1;
        }
        if (loops > 1)
            raiseEvents(f32(loop.start), f32(loop.end));
        raiseEvents(f32(f), f32(loop.end));
        loopRoot(-loops);
    } else if (f < 0) {
        if (!(mState & STATE_END))
            mState |= STATE_CROSSED;
        mState |= STATE_END;
        raiseEvents(0, f32(from));
        f = 0;
    } else {
        mState &= ~STATE_END;
        raiseEvents(f32(std::min(from, f)), f32(std::max(from, f)));
    }
    // Rounding may leave the frame on the loop's end.
    mFrame = f32(std::min(std::max(f, 0.0), std::nextafter(loop.end, 0.0)));
}

void uModel::Motion::loopRoot(f64 loops)
{
    // Backing the previous root off by one base movement per loop makes the next takeRootChange
    // include those loops' travel.
    mPrevTrans -= mBaseTrans * f32(loops);
    mPrevQuat = rkNormalize(mPrevQuat * quatPower(rkConjugate(mBaseQuat), loops));
}

void uModel::Motion::raiseEvents(f32 from, f32 to)
{
    for (u32 s = 0; s < lmt::kSequenceTracks; ++s) {
        f64 start = 0;
        // Entries lie end to end from frame 0, each lasting its duration.
        for (const MotionSequenceEntry& e : mpData->sequences[s]) {
            const f64 end = start + e.duration;
            // Entries starting after `to` cannot overlap, and neither can any later ones.
            if (start > to)
                break;
            if (overlaps(start, end, from, to))
                mSequence[s] |= e.bits;
            start = end;
        }
    }
}

f32 uModel::Motion::sampleFrame() const
{
    if (mFrameMax <= 0 || !(mFrame > 0))
        return 0;
    // Looping motions may sample just short of mFrameMax, interpolating toward the end value;
    // stopping motions hold the last frame.
    const f32 high = clamped() || mLoopFrame < 0 ? f32(mFrameMax) - 1 : f32(mFrameMax) - 0.001f;
    const f32 f = std::min(mFrame, high);
    return mAttr & ATTR_WHOLE_FRAMES ? std::floor(f) : f;
}

RkVec3 uModel::Motion::rootTranslation()
{
    if (mRootTransTrack < 0)
        return {};
    return rkSampleMotionVector(mpData->tracks[u32(mRootTransTrack)], sampleFrame(), mRootTransCursor);
}

RkQuat uModel::Motion::rootRotation()
{
    if (mRootQuatTrack < 0)
        return RkQuat::identity();
    return rkSampleMotionRotation(mpData->tracks[u32(mRootQuatTrack)], sampleFrame(), mRootQuatCursor);
}

void uModel::Motion::takeRootChange(RkVec3& trans, RkQuat& quat)
{
    const RkVec3 t = rootTranslation();
    const RkQuat q = rootRotation();
    trans = t - mPrevTrans;
    // q times the conjugate of the previous rotation is the rotation that carries the previous one
    // to q.
    quat = rkNormalize(q * rkConjugate(mPrevQuat));
    mPrevTrans = t;
    mPrevQuat = q;
}

void uModel::Motion::addProperties(RkPropertyList& list)
{
    list.addGroup("Param");
    list.addAccessor(
        "mMotionNo", RK_PT_S16, 0, this,
        [](RkObject* o, void* out) { *static_cast<s16*>(out) = static_cast<Motion*>(o)->mMotionNo; },
        [](RkObject* o, const void* in) {
            Motion* m = static_cast<Motion*>(o);
            const s16 number = *static_cast<const s16*>(in);
            // With an owner, the new number goes through playMotion so that the motion is looked
            // up and bound; without one, only the number is stored.
            if (m->mpOwner)
                m->mpOwner->playMotion(m->mSlot, number);
            else
                m->mMotionNo = number;
        });
    list.addAccessor(
        "mMotionNoHex", RK_PT_U16, RK_PA_READONLY | RK_PA_NOSAVE, this,
        [](RkObject* o, void* out) { *static_cast<u16*>(out) = u16(static_cast<Motion*>(o)->mMotionNo); }, nullptr);
    list.add("mState", RK_PT_U16, &mState, this);
    list.add("mAttr", RK_PT_U16, &mAttr, this);
    list.add("mInterFrame", RK_PT_F32, &mInterFrame, this);
    list.add("mInterCount", RK_PT_F32, &mInterCount, this);
    list.add("mBlend", RK_PT_F32, &mBlend, this);
    list.add("mFrame", RK_PT_F32, &mFrame, this);
    list.add("mFrameMax", RK_PT_S32, &mFrameMax, this, RK_PA_READONLY);
    list.add("mLoopFrame", RK_PT_S32, &mLoopFrame, this);
    list.add("mSpeed", RK_PT_F32, &mSpeed, this);
    list.add("mInterCurve", RK_PT_EASECURVE, &mInterCurve, this);
    list.addGroup("Null");
    list.add("mPrevTrans", RK_PT_VECTOR3, &mPrevTrans, this, RK_PA_NOSAVE);
    list.add("mPrevQuat", RK_PT_QUATERNION, &mPrevQuat, this, RK_PA_NOSAVE);
    list.add("mBaseTrans", RK_PT_VECTOR3, &mBaseTrans, this);
    list.add("mBaseQuat", RK_PT_QUATERNION, &mBaseQuat, this);
    list.addArray("mSequence", RK_PT_U32, RK_PA_NOSAVE, this, mSequence, lmt::kSequenceTracks);
    list.addArray("mPrevSequence", RK_PT_U32, RK_PA_NOSAVE, this, mPrevSequence, lmt::kSequenceTracks);
    list.addGroupEnd();
    list.addGroupEnd();
}
