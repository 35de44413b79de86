#pragma once
// One motion slot of a model unit: which motion it plays, its frame, loop and speed, how its
// pose blends in (from the pose the joints held when it started, along mInterCurve over
// mInterFrame frames) and out, the root movement it carries across loops and the events its
// sequence tracks raise. The model's motion player (model/motion_player.h) binds its tracks to
// joints and combines the slots.
//
// Advancing by a step: unless paused, mFrame += mSpeed x step. Playing once (mAttr bit 2, or a
// motion whose loop frame is negative) the frame stops at the last one, mFrameMax - 1 (or 0
// backwards), raising the crossed bit when it gets there and holding the end bit. Looping, each
// pass over mFrameMax goes back to mLoopFrame: mFrame -= mFrameMax - mLoopFrame, and the root
// values the slot last took move back by one loop's displacement and rotation, so the unit moves
// on smoothly; however far one step goes, it takes one remainder, never a loop per pass.
// Backwards, a frame below mLoopFrame coming from inside the loop goes round the other way;
// in the lead-in before the loop it stops at 0.
#include <vector>

#include "foundation/ease_curve.h"
#include "model/model_unit.h"
#include "model/motion_sampler.h"

class uModel::Motion : public RkObject {
    RK_CLASS(uModel::Motion)

public:
    enum : u16 {
        STATE_CROSSED = 1 << 0, // the end (or the loop's end) was crossed in this move
        STATE_STARTED = 1 << 1, // started; its first move keeps the joints' pose to blend from
        STATE_END = 1 << 2,     // playing once and at its end
        STATE_SCALE = 1 << 6,   // the motion has scale tracks
    };
    enum : u16 {
        ATTR_CLAMP = 1 << 2,
        ATTR_NO_ROOT_TRANS = 1 << 3,
        ATTR_PAUSE = 1 << 4,
        ATTR_ROOT_TRANS_ABSOLUTE = 1 << 5,
        ATTR_ROOT_QUAT_ABSOLUTE = 1 << 7,
        ATTR_ROOT_ONLY = 1 << 9,
        ATTR_WHOLE_FRAMES = 1 << 11,
        ATTR_NO_ROOT_QUAT = 1 << 12,
    };
    static constexpr f32 kBlendFrames = 10;

    // A track bound to a joint (its index) and channel.
    struct Binding {
        u32 track = 0;
        u8 joint = 0;
        u8 channel = 0;
        f32 weight = 1;
    };
    // A joint's pose when the motion started.
    struct KeptPose {
        RkQuat quat;
        RkVec3 scale;
        RkVec3 trans;
        f32 length = 0;
    };

    void addProperties(RkPropertyList& list) override;
    // The unit that owns the slot: setting mMotionNo through the property list starts that
    // motion through it.
    void setOwner(uModel* owner, u32 slot)
    {
        mpOwner = owner;
        mSlot = slot;
    }

    // Starts `motion` under `number` (null or a negative number empties the slot). Blends in
    // over kBlendFrames frames when the slot was playing. mAttr bits 3 and 12 are taken from
    // before the start; every other bit starts clear.
    void start(const MotionData* motion, s16 number);
    // Fades the motion out over `frames` frames along mInterCurve; then the slot is empty.
    void fadeOut(f32 frames);
    void clear() { start(nullptr, -1); }
    // One move of `step` frames.
    void advance(f32 step);
    // The frame the tracks are sampled at: within the motion, whole when mAttr bit 11 is set.
    f32 sampleFrame() const;
    // The root channels at the sampled frame (zero and the identity without their tracks).
    RkVec3 rootTranslation();
    RkQuat rootRotation();
    // The root's change since the last call (or since frame 0, after a start).
    void takeRootChange(RkVec3& trans, RkQuat& quat);

    bool playing() const { return mpData != nullptr; }
    const MotionData* data() const { return mpData; }
    // How much of the pose kept at the start still shows (1 at the start, 0 once blended in).
    f32 interWeight() const { return mInterWeight; }
    // The slot's own weight against the slots before it: mBlend, faded out when stopping.
    f32 weight() const;
    const MotionTrack& track(u32 index) const { return mpData->tracks[index]; }
    MotionTrackCursor& cursor(u32 index) { return mCursor[index]; }
    std::vector<Binding>& bindings() { return mBindings; }
    std::vector<KeptPose>& keptPose() { return mKept; }

    // Published members.
    s16 mMotionNo = -1; // list number x 256 + motion index
    u16 mState = 0;
    u16 mAttr = 0;
    f32 mInterFrame = 0;
    f32 mInterCount = 0;
    f32 mBlend = 1;
    f32 mFrame = 0;
    s32 mFrameMax = 0;
    s32 mLoopFrame = 0;
    f32 mSpeed = 1;
    RkEaseCurve mInterCurve;
    RkVec3 mPrevTrans;
    RkQuat mPrevQuat;
    RkVec3 mBaseTrans;
    RkQuat mBaseQuat;
    u32 mSequence[lmt::kSequenceTracks] = {};
    u32 mPrevSequence[lmt::kSequenceTracks] = {};

private:
    bool clamped() const { return mAttr & ATTR_CLAMP; }
    // Moves the frame and carries the root across loops.
    void advanceFrame(f32 step);
    void loopRoot(f64 loops);
    // The events of the frames from `from` to `to` (within one pass, from <= to).
    void raiseEvents(f32 from, f32 to);

    uModel* mpOwner = nullptr;
    u32 mSlot = 0;
    const MotionData* mpData = nullptr;
    std::vector<MotionTrackCursor> mCursor;
    std::vector<Binding> mBindings;
    std::vector<KeptPose> mKept;
    s32 mRootTransTrack = -1, mRootQuatTrack = -1;
    MotionTrackCursor mRootTransCursor, mRootQuatCursor;
    f32 mInterWeight = 0;
    f32 mOutFrame = 0, mOutCount = 0; // fading out
};
