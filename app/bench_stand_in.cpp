/*
 * Animates and draws a scene made of loose primitives. move advances mTime by the frame delta and
 * re-places an orbiting free camera, and draw rebuilds a floor grid and a ring of figures from
 * mTime on every call. The unit creates its camera on its first move, adds it on its own move
 * line, keeps only a handle to it, and kills it in both kill and the destructor.
 */
#include "app/bench_stand_in.h"

#include <cmath>

#include "foundation/property.h"
#include "render/camera_system.h"
#include "render/free_camera.h"
#include "render/prim_system.h"
#include "render/trans_draw_context.h"
#include "scene/unit_system.h"

RK_REGISTER_CLASS(uBenchStandIn, cUnit)

namespace {

constexpr f32 kTau = 6.2831853f;

// Clamps each channel to 0..1, scales it to 0..255 with rounding, and packs alpha, red, green and
// blue from the top byte down; rgb(1, 0.5, 0) gives channel bytes 255, 128 and 0 under alpha 255.
u32 rgb(f32 r, f32 g, f32 b, u32 alpha = 255)
{
    auto c = [](f32 v) { return u32(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
    return alpha << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// A bright, slowly turning hue.
u32 hue(f32 h)
{
    // Three cosines a third of a cycle apart peak one after another, so as h runs from 0 to 1 the
    // colour passes through red, green and blue, and h and h + 1 give the same colour.
    return rgb(0.5f + 0.5f * std::cos(kTau * h), 0.5f + 0.5f * std::cos(kTau * (h - 1.0f / 3.0f)),
               0.5f + 0.5f * std::cos(kTau * (h - 2.0f / 3.0f)));
}

} // namespace

uBenchStandIn::uBenchStandIn()
{
    setDrawable(true);
    setTransFlag(true);
    setTransView(1);
    setTransMode(0xFF);
}

// The camera is a separate unit and only held by handle, so it must be killed here or it would
// outlive this unit.
uBenchStandIn::~uBenchStandIn()
{
    if (cUnit* camera = mCamera.get())
        camera->kill();
}

void uBenchStandIn::kill()
{
    if (cUnit* camera = mCamera.get())
        camera->kill();
    // Clearing the handle leaves nothing for the destructor to kill a second time.
    mCamera = {};
    cUnit::kill();
}

void uBenchStandIn::placeCamera()
{
    auto* camera = mCamera.get<uFreeCamera>();
    // The camera is made once; later calls only find it again through the handle.
    if (!camera && sUnit::sInstance) {
        camera = new uFreeCamera();
        if (!sUnit::sInstance->addUnit(camera, moveLine())) {
            // A camera the unit system did not take in has no owner, so it is deleted here and
            // this frame's placement is skipped.
            delete camera;
            return;
        }
        mCamera = camera->handle();
    }
    // The camera circles the centre while its distance swings between 11 and 17 and its height
    // between 2.5 and 5.5, each on its own period, so the view never repeats exactly.
    const f32 angle = mTime * 0.004f;
    const f32 distance = 14.0f + 3.0f * std::sin(mTime * 0.01f);
    camera->mCameraPos = RkVec3(distance * std::sin(angle), 4.0f + 1.5f * std::sin(mTime * 0.007f),
                                distance * std::cos(angle));
    camera->mTargetPos = RkVec3(0.0f, 1.5f, 0.0f);
    camera->mFov = 45.0f;
    // Viewport 0's camera, activity and clear colour are set again on every move, taking back any
    // change made elsewhere since the last frame.
    if (sCamera* cameras = sCamera::sInstance) {
        cameras->viewport(0).setCamera(camera);
        cameras->viewport(0).mActive = true;
        cameras->viewport(0).mClearColor = 0xFF101828;
    }
}

void uBenchStandIn::move()
{
    mTime += mDeltaTime;
    placeCamera();
}

void uBenchStandIn::draw(cDrawContext& context)
{
    sPrim* prim = sPrim::sInstance;
    if (!prim)
        return;
    PrimBuilder& b = prim->begin(transOf(context), PASS_TRANSPARENT, 0);
    const u32 lineState = primState(PRIM_LINE_LIST, PRIM_BLEND_ALPHA);
    const u32 quadState = primState(PRIM_QUAD, PRIM_BLEND_ALPHA);
    const u32 depth = PRIM_FLAG_DEPTH_WRITE | PRIM_FLAG_NO_EFFECT_PASS;

    // The stage: a floor with a grid, lit by a pulse that runs outwards.
    PrimBuilder::Quad floor;
    floor.corners[0] = RkVec3(-10, 0, -10);
    floor.corners[1] = RkVec3(10, 0, -10);
    floor.corners[2] = RkVec3(-10, 0, 10);
    floor.corners[3] = RkVec3(10, 0, 10);
    floor.color = 0xFF202838;
    b.quad(floor, quadState, depth);
    for (int i = -10; i <= 10; i += 2) {
        const f32 pulse = 0.5f + 0.5f * std::sin(mTime * 0.1f - f32(std::abs(i)) * 0.5f);
        const u32 color = rgb(0.2f + 0.6f * pulse, 0.3f + 0.3f * pulse, 0.9f);
        b.line(RkVec3(f32(i), 0.01f, -10), RkVec3(f32(i), 0.01f, 10), color, color, lineState, 0);
        b.line(RkVec3(-10, 0.01f, f32(i)), RkVec3(10, 0.01f, f32(i)), color, color, lineState, 0);
    }

    // The dancers: a body, a head and two arms each, bobbing and turning about the ring.
    for (u32 d = 0; d < kDancers; ++d) {
        // Figures are spaced evenly, a twelfth of a turn apart, and their hues a twelfth of the
        // hue cycle apart.
        const f32 phase = f32(d) / f32(kDancers);
        const f32 around = kTau * phase + mTime * 0.01f;
        // The absolute sine keeps the hop between 0 and 1, so the hips stay between 0.9 and 1.3
        // and the neck between 2.0 and 2.4; the doubled phase puts figures opposite each other in
        // step.
        const f32 hop = std::fabs(std::sin(mTime * 0.15f + kTau * phase * 2.0f));
        const RkVec3 feet(mRadius * std::cos(around), 0.0f, mRadius * std::sin(around));
        const u32 color = hue(phase + mTime * 0.002f);
        const RkVec3 hips(feet.x, 0.9f + 0.4f * hop, feet.z);
        const RkVec3 neck(feet.x, 2.0f + 0.4f * hop, feet.z);
        // Two legs from points 0.3 either side of the feet meet at the hips.
        b.line(RkVec3(feet.x - 0.3f, 0.0f, feet.z), hips, color, color, lineState, 0);
        b.line(RkVec3(feet.x + 0.3f, 0.0f, feet.z), hips, color, color, lineState, 0);
        b.billboard(RkVec3(feet.x, 1.45f + 0.4f * hop, feet.z), 0.55f, 0.3f * std::sin(mTime * 0.1f + f32(d)), color,
                    quadState, depth);
        b.billboard(RkVec3(neck.x, neck.y + 0.35f, neck.z), 0.3f, 0.0f, 0xFFF0E0D0, quadState, depth);
        // The arms take opposite signs of the wave, so one rises while the other falls.
        const f32 wave = std::sin(mTime * 0.2f + f32(d));
        b.line(neck, RkVec3(feet.x - 0.8f, neck.y + 0.5f * wave, feet.z), color, color, lineState, 0);
        b.line(neck, RkVec3(feet.x + 0.8f, neck.y - 0.5f * wave, feet.z), color, color, lineState, 0);
    }
}

void uBenchStandIn::addProperties(RkPropertyList& list)
{
    cUnit::addProperties(list);
    list.add("mTime", RK_PT_F32, &mTime, this);
    list.add("mRadius", RK_PT_F32, &mRadius, this);
}
