/*
 * Implements the camera viewport: its camera handles, its counted render-target reference, the
 * region layout and the frame update. Each frame the camera system calls layout, which places
 * mRegion in the base rectangle (the render size or the target's size). It then calls update,
 * which clips the region, fits the camera's aspect, rolls the current matrices into the previous
 * ones and computes the new view, projection and frustum planes. Requests for scene images are
 * gathered into one atomic word tagged with the frame number, so requests left from an earlier
 * frame read as none.
 */
#include "render/camera_viewport.h"

#include <cmath>

#include "foundation/math_view.h"
#include "foundation/property.h"
#include "render/camera_unit.h"
#include "render/textures/render_target_texture.h"
#include "resource/resource_property.h"
#include "resource/resource_system.h"

constinit RkClassInfo CameraViewport::sClassInfo{};
namespace {
[[maybe_unused]] const RkClassInfo& gRegistered = RkClassInfo::registerClass(
    CameraViewport::sClassInfo, "sCamera::Viewport", &RkObject::sClassInfo, sizeof(CameraViewport), 0,
    &CameraViewport::classNewInstance);

// A rectangle with no width or no height is empty: {100, 100, 100, 300} has zero width, and so
// does every rectangle whose right edge is at or left of its left edge.
bool isEmpty(const RdRect& r) { return r.right <= r.left || r.bottom <= r.top; }

} // namespace

CameraViewport::~CameraViewport() { setRenderTarget(nullptr); }

void CameraViewport::reset()
{
    // The number survives the reset, and the scene number is set back to it, so viewport n records
    // into scene n again.
    const u8 number = mNo;
    // Dropped through setRenderTarget so that the target's reference is given back to the resource
    // system.
    setRenderTarget(nullptr);
    mCamera.reset();
    mTestCamera.reset();
    mMatricesOf.reset();
    mActive = false;
    mSceneNo = number;
    mAttr = ATTR_DEFAULT;
    mMode = LAYOUT_FULL;
    mRegion = {0, 0, 0, 0};
    mClearColor = 0xFF000000;
    mClearZ = 1.0f;
    mClearStencil = 0;
    mToneMapType = 0;
    mToneMapFactor = mToneMapRange = 1.0f;
    mFogStart = mFogEnd = 0.0f;
    mFogPlaneType = 0;
    mFogPlaneDir = {0, 1, 0};
    mFogPlaneDist = mFogPlaneWidth = 0.0f;
    mFogColor = {0.5f, 0.5f, 0.5f, 1.0f};
    mFogAttenuation = 1.0f;
    mImageRequests.store(0, std::memory_order_relaxed);
    mView = mProjection = mViewProjection = mPrevView = mPrevProjection = mPrevViewProjection = RkMatrix44{};
    mCameraView = RkMatrix44{};
    for (RkVec4& plane : mPlanes)
        plane = {};
}

uCamera* CameraViewport::mainCamera() const { return rkCast<uCamera>(mCamera.getAlive()); }
uCamera* CameraViewport::testCamera() const { return rkCast<uCamera>(mTestCamera.getAlive()); }

// While the debug camera is alive it wins; once it dies, the main camera is drawn again without
// being set anew.
uCamera* CameraViewport::camera() const
{
    uCamera* debug = testCamera();
    return debug ? debug : mainCamera();
}

void CameraViewport::setCamera(uCamera* camera) { mCamera = cUnitHandle(camera); }
void CameraViewport::setTestCamera(uCamera* camera) { mTestCamera = cUnitHandle(camera); }

void CameraViewport::setRenderTarget(rRenderTargetTexture* target)
{
    // Setting the current target again returns here, so that the same object's count is never
    // raised and lowered.
    if (target == mpRenderTarget)
        return;
    // Without a resource system, only the pointer is stored; no reference is taken or given back.
    if (sResource* system = sResource::sInstance) {
        if (target)
            system->addRef(target);
        system->release(mpRenderTarget);
    }
    mpRenderTarget = target;
}

RdRect CameraViewport::layoutRegion(u32 mode, const RdRect& base, const RdRect& current)
{
    // The midpoints are summed in 64 bits so that large coordinates cannot overflow. Division
    // truncates, so odd sizes round down: base {0, 0, 5, 3} gives mx 2 and my 1, and
    // LAYOUT_LOWER_RIGHT then gives {2, 1, 5, 3}.
    const s32 mx = s32((s64(base.left) + base.right) / 2), my = s32((s64(base.top) + base.bottom) / 2);
    RdRect r = base;
    switch (mode) {
    case LAYOUT_FULL:
        return base;
    case LAYOUT_UPPER:
        r.bottom = my;
        return r;
    case LAYOUT_LOWER:
        r.top = my;
        return r;
    case LAYOUT_LEFT:
        r.right = mx;
        return r;
    case LAYOUT_RIGHT:
        r.left = mx;
        return r;
    case LAYOUT_UPPER_LEFT:
        return {base.left, base.top, mx, my};
    case LAYOUT_LOWER_LEFT:
        return {base.left, my, mx, base.bottom};
    case LAYOUT_UPPER_RIGHT:
        return {mx, base.top, base.right, my};
    case LAYOUT_LOWER_RIGHT:
        return {mx, my, base.right, base.bottom};
    // LAYOUT_FREE and any mode above 9 keep the region exactly as it was set.
    default:
        return current;
    }
}

RdRect CameraViewport::baseRect(u32 renderWidth, u32 renderHeight) const
{
    // The render size is clamped to the largest s32 before the cast, so a huge u32 cannot turn
    // into a negative edge.
    if (mAttr & ATTR_MAIN_SCREEN)
        return {0, 0, s32(std::min(renderWidth, 0x7FFFFFFFu)), s32(std::min(renderHeight, 0x7FFFFFFFu))};
    // A target without a device texture gives an empty base, so its viewport stays undrawn.
    if (mpRenderTarget && mpRenderTarget->deviceTexture())
        return {0, 0, s32(mpRenderTarget->width()), s32(mpRenderTarget->height())};
    return {0, 0, 0, 0};
}

void CameraViewport::layout(u32 renderWidth, u32 renderHeight)
{
    mRegion = layoutRegion(mMode, baseRect(renderWidth, renderHeight), mRegion);
}

RdRect CameraViewport::drawRegion(u32 renderWidth, u32 renderHeight) const
{
    // Clipping to the base keeps a free region inside the frame or the target. Any empty result
    // becomes all zeros, so callers can compare regions directly.
    const RdRect r = mRegion.intersected(baseRect(renderWidth, renderHeight));
    return isEmpty(r) ? RdRect{0, 0, 0, 0} : r;
}

bool CameraViewport::drawable(u32 renderWidth, u32 renderHeight) const
{
    return mActive && camera() && !isEmpty(drawRegion(renderWidth, renderHeight));
}

void CameraViewport::update(u32 renderWidth, u32 renderHeight, f32 subPixelX, f32 subPixelY, bool pause, f32 viewBlur)
{
    uCamera* cam = camera();
    // With no live camera the matrices keep the values of the last update.
    if (!cam)
        return;
    const RdRect region = drawRegion(renderWidth, renderHeight);
    // The aspect is written only when the region has area, so an empty region leaves the camera
    // alone. For example, the left half of 1280 x 720 gives 640 / 720.
    if ((mAttr & ATTR_FIT_ASPECT) && !isEmpty(region))
        cam->mAspect = f32(region.width()) / f32(region.height());
    if (!pause) {
        // The previous view is taken from mCameraView, the unblurred view, so blur never builds on
        // an earlier frame's blur. While paused, these three stay frozen.
        mPrevView = mCameraView;
        mPrevProjection = mProjection;
        mPrevViewProjection = mPrevView * mPrevProjection;
    }
    mCameraView = cam->viewMatrix();
    mProjection = cam->projectionMatrix();
    // For example, a shift of 0.5 pixel on a region 1280 wide takes 2 * 0.5 / 1280 off m[2][0].
    if (!isEmpty(region) && (subPixelX != 0 || subPixelY != 0)) {
        // A shift of whole clip-space units times w (= -z in camera space): x to the right,
        // y down the screen.
        mProjection.m[2][0] -= 2.0f * subPixelX / f32(region.width());
        mProjection.m[2][1] += 2.0f * subPixelY / f32(region.height());
    }
    const cUnitHandle source = cam->handle();
    // A change of camera, including the first camera, shows up as a handle that differs from
    // mMatricesOf.
    const bool fresh = !(source == mMatricesOf);
    if (fresh) {
        // A camera just taken up has no earlier frame: it does not blur from the old one.
        mPrevView = mCameraView;
        mPrevProjection = mProjection;
        mPrevViewProjection = mPrevView * mPrevProjection;
        mMatricesOf = source;
    }
    // Only the view is blended, by viewBlur frames toward the previous camera view; the projection
    // stays this frame's.
    mView = viewBlur > 0.0f && !fresh ? rkBlendViews(mCameraView, mPrevView, viewBlur) : mCameraView;
    mViewProjection = mView * mProjection;
    // The planes come from the final view-projection, so culling follows the view as it was
    // blurred.
    rkFrustumPlanes(mViewProjection, mPlanes);
}

f32 CameraViewport::toneMapRange() const
{
    // Without tone mapping, or for a range that is zero, negative, NaN or infinite, the result is
    // 1.
    return mToneMapType != 0 && std::isfinite(mToneMapRange) && mToneMapRange > 0.0f ? mToneMapRange : 1.0f;
}

void CameraViewport::requestImages(u32 images, u32 frame)
{
    u64 old = mImageRequests.load(std::memory_order_relaxed);
    for (;;) {
        // The high 32 bits hold the frame and the low 32 bits the image flags. A request in the
        // stored frame adds its flags, and a request in a new frame replaces them. For example,
        // stored frame 7 with 0x1, then 0x4 at frame 7, gives 7 << 32 | 0x5; the same request at
        // frame 8 gives 8 << 32 | 0x4.
        const u64 wanted = u64(frame) << 32 | (u32(old >> 32) == frame ? u32(old) | images : images);
        // On failure compare_exchange_weak reloads old, so the loop tries again against another
        // thread's write. When nothing would change, it returns without writing.
        if (wanted == old || mImageRequests.compare_exchange_weak(old, wanted, std::memory_order_relaxed))
            return;
    }
}

u32 CameraViewport::imageRequests(u32 frame) const
{
    const u64 value = mImageRequests.load(std::memory_order_relaxed);
    // Flags stored for another frame are stale and read as 0.
    return u32(value >> 32) == frame ? u32(value) : 0;
}

bool CameraViewport::sphereVisible(const RkVec3& centre, f32 radius) const
{
    // The sphere is rejected only when its centre lies more than its radius behind one of the six
    // planes. The test errs toward visible near the edges and corners of the volume.
    for (const RkVec4& p : mPlanes)
        if (p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w < -radius)
            return false;
    return true;
}

void CameraViewport::addProperties(RkPropertyList& list)
{
    using V = CameraViewport;
    // Read-only, because reset keeps the number and other code relies on it.
    list.add("mNo", RK_PT_U8, &mNo, this, RK_PA_READONLY);
    list.addGroup("Scene");
    list.add("mActive", RK_PT_BOOL, &mActive, this);
    list.add("mSceneNo", RK_PT_U8, &mSceneNo, this);
    list.add("mAttr", RK_PT_U32, &mAttr, this);
    list.add("mMode", RK_PT_U8, &mMode, this);
    list.add("mRegion", RK_PT_RECT, &mRegion, this);
    // mpCamera has no plain field. Reading it gives the main camera only while that camera is
    // alive, and writing it goes through setCamera, so the value is stored as a unit handle.
    list.addAccessor(
        "mpCamera", RK_PT_CLASSREF, RK_PA_REFERENCE, this,
        [](RkObject* o, void* out) { *static_cast<RkObject**>(out) = static_cast<V*>(o)->mainCamera(); },
        [](RkObject* o, const void* in) {
            static_cast<V*>(o)->setCamera(rkCast<uCamera>(*static_cast<RkObject* const*>(in)));
        });
    list.add("mClearColor", RK_PT_COLOR, &mClearColor, this);
    list.add("mClearZ", RK_PT_F32, &mClearZ, this);
    list.add("mClearStencil", RK_PT_U32, &mClearStencil, this);
    rkAddResourceMember(list, "mpRenderTarget", &mpRenderTarget, this);
    list.addGroupEnd();
    list.addGroup("ToneMap");
    list.add("mToneMapType", RK_PT_U32, &mToneMapType, this);
    list.add("mToneMapFactor", RK_PT_F32, &mToneMapFactor, this);
    list.add("mToneMapRange", RK_PT_F32, &mToneMapRange, this);
    list.addGroupEnd();
    list.addGroup("LinearFog");
    list.add("mFogStart", RK_PT_F32, &mFogStart, this);
    list.add("mFogEnd", RK_PT_F32, &mFogEnd, this);
    list.add("mFogPlaneType", RK_PT_U32, &mFogPlaneType, this);
    list.add("mFogPlaneDir", RK_PT_VECTOR3, &mFogPlaneDir, this);
    list.add("mFogPlaneDist", RK_PT_F32, &mFogPlaneDist, this);
    list.add("mFogPlaneWidth", RK_PT_F32, &mFogPlaneWidth, this);
    list.add("mFogColor", RK_PT_FLOAT4, &mFogColor, this);
    list.add("mFogAttenuation", RK_PT_F32, &mFogAttenuation, this);
    list.addGroupEnd();
    list.addGroup("Debug");
    // The debug camera is published on its own; while it is set and alive, camera() draws through
    // it instead of mpCamera.
    list.addAccessor(
        "mpTestCamera", RK_PT_CLASSREF, RK_PA_REFERENCE, this,
        [](RkObject* o, void* out) { *static_cast<RkObject**>(out) = static_cast<V*>(o)->testCamera(); },
        [](RkObject* o, const void* in) {
            static_cast<V*>(o)->setTestCamera(rkCast<uCamera>(*static_cast<RkObject* const*>(in)));
        });
    list.addGroupEnd();
}
