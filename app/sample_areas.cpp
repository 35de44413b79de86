/*
 * Implements the sample areas and the viewers. The base aSample adds a free camera only when it is
 * itself the area. Samples above it add units through addOwnUnit, which keeps their handles so a
 * sample's exit kills only those, while the base's exit kills every unit. Resources are taken in
 * init or requested in isReady and given back with areaRelease in exit and in the destructors.
 * aSample4 follows the running benchmark's timeline, and aSampleMovie renders a movie into a
 * target that an image plane shows.
 */
#include "app/sample_areas.h"

#include <cstdio>

#include "app/area_resources.h"
#include "app/benchmark_system.h"
#include "app/mob_ring.h"
#include "capture/movie_resource.h"
#include "capture/movie_unit.h"
#include "filter/image_plane_filter.h"
#include "foundation/property.h"
#include "model/infinite_light.h"
#include "model/model_resource.h"
#include "model/model_unit.h"
#include "model/motion_resources.h"
#include "render/camera_system.h"
#include "render/free_camera.h"
#include "render/textures/render_target_texture.h"
#include "render/textures/texture_resource.h"
#include "resource/archive.h"
#include "scene/area_system.h"
#include "scene/scheduler_resource.h"
#include "scene/scheduler_unit.h"
#include "scene/unit_system.h"

RK_REGISTER_CLASS(aSample, cArea)
RK_REGISTER_CLASS(aSample1, aSample)
RK_REGISTER_CLASS(aSample2, aSample)
RK_REGISTER_CLASS(aSample3, aSample)
RK_REGISTER_CLASS(aSample4, aSample)
RK_REGISTER_CLASS(aSampleMovie, aSample)
RK_REGISTER_CLASS(aViewer, cArea)
RK_REGISTER_CLASS(aViewerNoLight, cArea)

namespace {

// A user-steered camera on line 1, the camera of viewport 0.
cUnitHandle addFreeCamera()
{
    sUnit* units = sUnit::sInstance;
    if (!units)
        return {};
    auto* camera = new uFreeCamera();
    camera->mControlPad = true;
    // A refused camera is deleted here, so the caller gets an empty handle rather than one to a
    // deleted unit.
    if (!units->addUnit(camera, 1)) {
        delete camera;
        return {};
    }
    if (sCamera* cameras = sCamera::sInstance) {
        cameras->viewport(0).setCamera(camera);
        cameras->viewport(0).mActive = true;
    }
    return camera->handle();
}

void killEveryUnit()
{
    if (sUnit* units = sUnit::sInstance)
        units->killAll();
}

} // namespace

aSample::~aSample() { areaRelease(mpArchive); }

bool aSample::loadArchive(const char* archive)
{
    // The request is made on the first readiness check only; later calls just poll it.
    if (!mRequested) {
        mRequested = true;
        mpArchive = areaRequest<rArchive>(archive);
    }
    return areaRequestFinished(mpArchive);
}

uScheduler* aSample::playTimeline(const char* path)
{
    rScheduler* data = areaTake<rScheduler>(path);
    if (!data)
        return nullptr;
    auto* unit = new uScheduler();
    unit->setScheduler(data);
    // The area's own reference from areaTake is given back once the unit has the timeline.
    sResource::sInstance->release(data);
    unit->mPause = false;
    // addOwnUnit deletes the unit when it fails, so null is returned instead of the freed pointer.
    return addOwnUnit(unit, 0) ? unit : nullptr;
}

bool aSample::addOwnUnit(cUnit* unit, u32 line)
{
    if (!sUnit::sInstance || !sUnit::sInstance->addUnit(unit, line)) {
        delete unit;
        return false;
    }
    // Units that have gone leave the list, so repeated placing does not grow it.
    std::erase_if(mOwnUnits, [](const cUnitHandle& handle) { return !handle.getAlive(); });
    mOwnUnits.push_back(unit->handle());
    return true;
}

void aSample::init()
{
    // Only the base area itself adds the camera, not a class derived from it; samples reach the
    // base's camera through freeCamera.
    if (getClassInfo() == &aSample::sClassInfo)
        mCamera = addFreeCamera();
}

cUnit* aSample::freeCamera() const
{
    if (cUnit* own = mCamera.get())
        return own;
    // Otherwise the first other aSample on the area stack holding a live camera supplies it.
    if (const sArea* areas = sArea::sInstance)
        for (u32 i = 0; i < areas->mAreaPt; ++i)
            if (const aSample* base = rkCast<aSample>(areas->mpArea[i]); base && base != this)
                if (cUnit* camera = base->mCamera.get())
                    return camera;
    return nullptr;
}

void aSample::exit()
{
    for (const cUnitHandle& handle : mOwnUnits)
        if (cUnit* unit = handle.getAlive())
            unit->kill();
    mOwnUnits.clear();
    // Only the base kills every unit, so a sample's exit leaves the shared camera for the next
    // sample.
    if (getClassInfo() == &aSample::sClassInfo)
        killEveryUnit();
    areaRelease(mpArchive);
}

void aSample1::init()
{
    mpScheduler = playTimeline("sample\\HDR\\hdrtest");
}

void aSample1::addProperties(RkPropertyList& list)
{
    aSample::addProperties(list);
    list.addRef("mpScheduler", &mpScheduler, this, RK_PA_READONLY | RK_PA_NOSAVE);
}

aSample2::~aSample2() { areaRelease(mpTexture); }

void aSample2::init()
{
    mpTexture = areaTake<rTexture>("sample\\texture\\cb");
    auto* plane = new uImagePlaneFilter();
    // The plane takes its own hold on the texture, apart from the area's reference given back in
    // exit and the destructor.
    rkHoldResource(plane->mpTexture, mpTexture);
    if (addOwnUnit(plane, 0))
        mpImagePlane = plane;
}

void aSample2::exit()
{
    // Cleared before the units are killed, so the property stops pointing at the plane being
    // killed.
    mpImagePlane = nullptr;
    aSample::exit();
    areaRelease(mpTexture);
}

void aSample2::addProperties(RkPropertyList& list)
{
    aSample::addProperties(list);
    list.addRef("mpImagePlane", &mpImagePlane, this, RK_PA_READONLY | RK_PA_NOSAVE);
}

void aSample3::init() { placeMobs(); }

void aSample3::placeMobs()
{
    // Copies from an earlier placing are killed first, even when no model is set.
    for (const cUnitHandle& mob : mMobs)
        if (cUnit* unit = mob.getAlive())
            unit->kill();
    mMobs.clear();
    auto* model = rkCast<rModel>(mpModel);
    // Without a model the old copies are gone and none are placed, so mobCount reads 0.
    if (!model)
        return;
    auto* motions = rkCast<rMotionList>(mpMotionList);
    for (const MobSpot& spot : mobRing(mMobCount, mRadius, mInterval)) {
        auto* mob = new uModel();
        mob->mPos = spot.pos;
        mob->setAngles(RkVec3(0.0f, spot.yaw, 0.0f));
        mob->setModel(model);
        if (motions) {
            mob->setMotionList(0, motions);
            // mMotionNo is clamped to fit s16, so 40000 plays motion 32767 instead of wrapping to
            // a negative number.
            mob->playMotion(0, s16(mMotionNo > 0x7FFF ? 0x7FFF : mMotionNo));
        }
        // A copy that cannot be added is already deleted and placing stops there, so mMobs lists
        // only added copies.
        if (!addOwnUnit(mob, 2))
            break;
        mMobs.push_back(mob->handle());
    }
}

void aSample3::addProperties(RkPropertyList& list)
{
    aSample::addProperties(list);
    list.addPageBegin("Data");
    list.addRef("mpModel", &mpModel, this);
    list.addRef("mpMotionList", &mpMotionList, this);
    list.addRef("mpMontage", &mpMontage, this);
    list.addPageEnd();
    list.add("mMobCount", RK_PT_U32, &mMobCount, this);
    list.add("mMotionNo", RK_PT_U32, &mMotionNo, this);
    list.add("mRadius", RK_PT_F32, &mRadius, this);
    list.add("mInterval", RK_PT_F32, &mInterval, this);
    // The Place event reruns placeMobs after a tool changes the count, radius, interval or data.
    list.addEvent("Place", this, [](RkObject* o) { static_cast<aSample3*>(o)->placeMobs(); });
}

const char* aSample4::benchmarkTimeline()
{
    const sBenchmark* benchmarks = sBenchmark::sInstance;
    const sBenchmark::BenchmarkInfo* running = benchmarks ? benchmarks->runningBenchmark() : nullptr;
    // A null or empty name counts as no running benchmark.
    return running && running->mName && *running->mName ? running->mName : nullptr;
}

bool aSample4::isReady()
{
    if (!mRequested) {
        mRequested = true;
        // The empty string stands for no timeline: isReady is true at once, and init and
        // sceneEnded skip the timeline.
        mTimeline = benchmarkTimeline() ? benchmarkTimeline() : "";
        if (mTimeline.empty())
            return true;
        mpTimeline = areaRequest<rScheduler>(mTimeline.c_str());
    }
    if (mTimeline.empty())
        return true;
    return areaRequestFinished(mpTimeline);
}

void aSample4::init()
{
    // The requested resource is given back first; playTimeline takes the timeline again by its
    // name.
    areaRelease(mpTimeline);
    if (mTimeline.empty())
        return;
    // The user's free camera takes the place of the timeline's own "FreeCamera" entry, so its
    // keys move the camera the user sees.
    uScheduler* timeline = playTimeline(mTimeline.c_str());
    mPlaying = cUnitHandle(timeline);
    // -1 covers both a missing timeline unit and a timeline with no FreeCamera track.
    if (const s32 track = timeline ? timeline->findFreeCameraTrack() : -1; track >= 0)
        timeline->adoptUnit(u32(track), freeCamera());
}

bool aSample4::sceneEnded() const
{
    if (mTimeline.empty())
        return false;
    const auto* timeline = mPlaying.get<uScheduler>();
    // A timeline unit that is gone counts as ended, just like one that has played out.
    return !timeline || timeline->playedOut();
}

aSampleMovie::~aSampleMovie()
{
    areaRelease(mpClip);
    areaRelease(mpTarget);
}

bool aSampleMovie::isReady()
{
    if (!mRequested) {
        mRequested = true;
        mpClip = areaRequest<rMovie>(kMoviePath);
    }
    return areaRequestFinished(mpClip);
}

void aSampleMovie::init()
{
    // Without a ready clip the area stays empty apart from the message.
    if (!mpClip || !mpClip->isReady()) {
        std::fprintf(stderr, "MovieTest: the clip %s is not there.\n", kMoviePath);
        return;
    }
    mpTarget = new rRenderTargetTexture();
    rRenderTargetTexture::Desc desc;
    desc.relative = true;
    desc.width = desc.height = 4096; // the render size
    if (!mpTarget->make(desc)) {
        std::fprintf(stderr, "MovieTest: no target for the movie: %s\n", mpTarget->lastError().c_str());
        // With no target, no movie unit or plane is made.
        areaRelease(mpTarget);
        return;
    }
    auto* movie = new uMovie();
    movie->mLoop = true;
    movie->setMovie(mpClip);
    movie->setRenderTarget(mpTarget);
    // If the movie unit cannot be added, no plane is made either.
    if (!addOwnUnit(movie, 0))
        return;
    mMovie = movie->handle();
    // After the movie on the same line, so the picture it drew this frame is the one shown.
    auto* plane = new uImagePlaneFilter();
    rkHoldResource<rTexture>(plane->mpTexture, mpTarget);
    addOwnUnit(plane, 0);
}

void aSampleMovie::move()
{
    // The clip opens over a few frames; it plays as soon as it can.
    if (auto* movie = static_cast<uMovie*>(mMovie.get()); movie && movie->mStatus == uMovie::READY)
        movie->play();
}

void aSampleMovie::exit()
{
    // The handle is cleared first, so move finds no movie once the units are killed.
    mMovie = {};
    aSample::exit();
    areaRelease(mpClip);
    areaRelease(mpTarget);
}

void aSampleMovie::addProperties(RkPropertyList& list)
{
    aSample::addProperties(list);
    // The clip resource is listed under the property name mpMovie.
    list.addRef("mpMovie", &mpClip, this, RK_PA_READONLY | RK_PA_NOSAVE);
}

void aViewer::init()
{
    // The viewers are not samples: they add the camera directly, keep no handles, and their exit
    // kills every unit.
    addFreeCamera();
    if (sUnit* units = sUnit::sInstance) {
        auto* light = new uInfiniteLight();
        // A refused light is deleted, and the viewer carries on with just its camera.
        if (!units->addUnit(light, 2))
            delete light;
    }
}

void aViewer::exit() { killEveryUnit(); }

void aViewerNoLight::init()
{
    addFreeCamera();
    if (sCamera* cameras = sCamera::sInstance)
        cameras->viewport(0).mClearColor = 0xFF404040;
}

void aViewerNoLight::exit() { killEveryUnit(); }
