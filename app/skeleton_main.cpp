/*
 * Builds the engine's main system: makes the category heaps and every system from the class
 * registry, noting in mComplete whether all could be made, then applies an optional start-up scene
 * file and requests the first area. Each frame, move drives the systems through fixed phases. The
 * destructor cleans up the render system, stops the resource loader and deletes the systems in its
 * own order before the heaps and job threads go, with the optional trace hook seeing each step.
 */
#include "app/skeleton_main.h"

#include <cstdio>

#include "app/camera_control_input.h"
#include "foundation/categories.h"
#include "foundation/file.h"
#include "foundation/file_stream.h"
#include "foundation/property.h"

RK_REGISTER_CLASS(sSkeletonMain, sMain)

template <class T> void sSkeletonMain::create(T*& member)
{
    // Made through the class registry; a null result marks the main incomplete but creation goes
    // on, so the remaining members are still made.
    member = rkCast<T>(T::sClassInfo.newInstance());
    if (!member)
        mComplete = false;
    trace("create", member);
}

template <class T> void sSkeletonMain::destroy(T*& member)
{
    // Traced before deletion, so the hook still sees a live system; resetting to null keeps the
    // member from dangling.
    trace("delete", member);
    delete member;
    member = nullptr;
}

sSkeletonMain::sSkeletonMain(RkFrameClock* clock) : sMain(clock)
{
    mCategoriesCreated = rkCreateCategories();
    // Starts from the heaps' success; any failed create below clears it.
    mComplete = mCategoriesCreated;

    create(mpResource);
    create(mpUnit);
    create(mpRender);
    create(mpCamera);
    create(mpShader);
    create(mpTool);
    create(mpPad);
    create(mpMouse);
    create(mpKeyboard);
    create(mpPrim);
    create(mpEffect);
    create(mpEffectVFR);
    create(mpCollision);
    create(mpPathFinding);
    create(mpLight);
    create(mpCapture);
    create(mpArea);
    create(mpGpuParticle);
    create(mpSound);
    create(mpVibration);
    create(mpBenchmark);
    create(mpFont);
    create(mpGame);

    // Members may be null when their create failed, hence the checks here and below.
    if (mpGpuParticle)
        mpGpuParticle->setCapacity(8192);
    rkSetCameraControlReader(appReadCameraControl);
    mFps = 30.0f;
    mMaxFps = 10000.0f;
    if (mpBenchmark) {
        // The third entry passes no name; 200, 200, 100 and 7320 are each benchmark's measured
        // frame count.
        mpBenchmark->addBenchmark("bench1", RkClassInfo::findClassByName("aSample4"), 200);
        mpBenchmark->addBenchmark("bench2", RkClassInfo::findClassByName("aSample4"), 200);
        mpBenchmark->addBenchmark(nullptr, RkClassInfo::findClassByName("aTitle"), 100);
        mpBenchmark->addBenchmark("bench demo", RkClassInfo::findClassByName("aDemo"), 7320);
    }
    // The start-up scene empties every system first, so the start area is asked for after it.
    loadStartupScene();
    if (mpArea)
        requestStartArea();
}

void sSkeletonMain::loadStartupScene()
{
    // Any published member of any system may be overridden by this optional file.
    char path[1024];
    // The resource folder, or "resource" without a resource system, joined with a backslash;
    // snprintf truncates rather than writing past the 1024 bytes.
    std::snprintf(path, sizeof path, "%s\\%s", mpResource ? mpResource->resourceFolder() : "resource",
                  "romstartup.lww");
    // A missing file, or one that cannot be opened, leaves every system as created.
    if (!RkFile::exists(path))
        return;
    RkFile file;
    if (!file.tryOpen(path, RkFile::MODE_READ))
        return;
    RkFileStream stream(&file);
    // Every system is emptied only once the file is open, just before the scene is read into the
    // members.
    cleanup();
    loadScene(stream);
    stream.close();
}

namespace {
// Written only by setStartArea after its checks, read by requestStartArea at start-up.
RkClassInfo* gStartArea = nullptr; // chosen on the command line
}

bool sSkeletonMain::setStartArea(const char* className)
{
    // A null name, or an unknown, abstract or non-area class, returns false and keeps any earlier
    // choice.
    RkClassInfo* area = className ? RkClassInfo::findClassByName(className) : nullptr;
    if (!area || area->isAbstract() || !area->isKindOf(&cArea::sClassInfo))
        return false;
    gStartArea = area;
    return true;
}

void sSkeletonMain::requestStartArea()
{
    // A chosen class was already checked in setStartArea, so this branch can only fail on the
    // kStartArea lookup, and the message names that class.
    RkClassInfo* start = gStartArea ? gStartArea : RkClassInfo::findClassByName(kStartArea);
    if (!start || start->isAbstract() || !start->isKindOf(&cArea::sClassInfo)) {
        std::fprintf(stderr, "sSkeletonMain: there is no area class %s; the start-up jump goes nowhere.\n",
                     kStartArea);
        return;
    }
    // Only a request: the area system carries out the jump during a later move.
    mpArea->requestJump(start);
}

sSkeletonMain::~sSkeletonMain()
{
    // Unhooked first, so nothing reads camera control while the systems are torn down.
    rkSetCameraControlReader(nullptr);
    // Render cleanup and the loader stop both come before any system is deleted.
    if (mpRender) {
        trace("cleanup", mpRender);
        mpRender->cleanup();
    }
    if (mpResource)
        mpResource->stopLoader();

    // Deletion order is its own, not creation reversed; the render and resource systems go last.
    destroy(mpBenchmark);
    destroy(mpVibration);
    destroy(mpGame);
    destroy(mpArea);
    destroy(mpCapture);
    destroy(mpCollision);
    destroy(mpPathFinding);
    destroy(mpPrim);
    destroy(mpPad);
    destroy(mpMouse);
    destroy(mpKeyboard);
    destroy(mpCamera);
    destroy(mpTool);
    destroy(mpUnit);
    destroy(mpFont);
    destroy(mpEffect);
    destroy(mpEffectVFR);
    destroy(mpSound);
    destroy(mpLight);
    destroy(mpGpuParticle);
    destroy(mpShader);
    destroy(mpRender);
    destroy(mpResource);

    // Heaps are deleted only if this constructor made them, after every system, and the job
    // threads stop after that.
    if (mCategoriesCreated)
        rkDeleteCategories();
    stopJobThreads();
}

void sSkeletonMain::cleanup()
{
    // Empties each existing system in this order; loadStartupScene calls it before reading the
    // file into the members.
    for (cSystem* system : std::initializer_list<cSystem*>{
             mpGpuParticle, mpGame, mpArea, mpCapture, mpRender, mpUnit, mpTool, mpCamera, mpPad, mpMouse, mpKeyboard,
             mpPrim, mpEffect, mpEffectVFR, mpCollision, mpPathFinding, mpResource, mpLight, mpShader, mpSound,
             mpVibration, mpBenchmark, mpFont}) {
        if (system) {
            trace("cleanup", system);
            system->cleanup();
        }
    }
}

void sSkeletonMain::move()
{
    // Every system exists here: a start with a missing system stops in main() first.
    frameStep();

    // Frame-begin hooks run before any move, and the render frame begins after them.
    trace("framePrepare", mpEffect);
    mpEffect->framePrepare();
    trace("framePrepare", mpEffectVFR);
    mpEffectVFR->framePrepare();
    trace("frameStart", mpPrim);
    mpPrim->frameStart();
    trace("frameStart", mpCollision);
    mpCollision->frameStart();
    trace("frameStart", mpGpuParticle);
    mpGpuParticle->frameStart();
    trace("beginFrame", mpRender);
    mpRender->beginFrame();

    auto moveEach = [](std::initializer_list<cSystem*> systems) {
        for (cSystem* system : systems) {
            trace("move", system);
            system->move();
        }
    };
    // First move pass, then the second passes of units and collision, then the rest, ending with
    // the render system.
    moveEach({mpGame, mpArea, mpVibration, mpPad, mpKeyboard, mpMouse, mpShader, mpUnit, mpCollision,
              mpPathFinding});
    trace("move2", mpUnit);
    mpUnit->move2();
    trace("move2", mpCollision);
    mpCollision->move2();
    moveEach({mpEffect, mpEffectVFR, mpGpuParticle, mpFont, mpCamera, mpSound, mpBenchmark, mpTool, mpRender});

    trace("frameEnd", mpGpuParticle);
    mpGpuParticle->frameEnd();
    trace("endFrame", mpRender);
    mpRender->endFrame();
    // Capture moves alone, only after the render frame has ended.
    moveEach({mpCapture});
}

// Publishes each system pointer as a named reference, so a saved scene names every system and a
// start-up scene can set these members.
void sSkeletonMain::addProperties(RkPropertyList& list)
{
    sMain::addProperties(list);
    list.addRef("mpRender", &mpRender, this);
    list.addRef("mpShader", &mpShader, this);
    list.addRef("mpUnit", &mpUnit, this);
    list.addRef("mpTool", &mpTool, this);
    list.addRef("mpArea", &mpArea, this);
    list.addRef("mpResource", &mpResource, this);
    list.addRef("mpCamera", &mpCamera, this);
    list.addRef("mpPad", &mpPad, this);
    list.addRef("mpMouse", &mpMouse, this);
    list.addRef("mpKeyboard", &mpKeyboard, this);
    list.addRef("mpPrim", &mpPrim, this);
    list.addRef("mpEffect", &mpEffect, this);
    list.addRef("mpEffectVFR", &mpEffectVFR, this);
    list.addRef("mpCollision", &mpCollision, this);
    list.addRef("mpPathFinding", &mpPathFinding, this);
    list.addRef("mpLight", &mpLight, this);
    list.addRef("mpGpuParticle", &mpGpuParticle, this);
    list.addRef("mpSound", &mpSound, this);
    list.addRef("mpCapture", &mpCapture, this);
    list.addRef("mpVibration", &mpVibration, this);
    list.addRef("mpBenchmark", &mpBenchmark, this);
    list.addRef("mpFont", &mpFont, this);
    list.addRef("mpGame", &mpGame, this);
}
