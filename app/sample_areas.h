#pragma once
// Areas reached from the tools' area list and the benchmark table rather than the menus: the
// sample scenes on a free camera, and the viewers.
#include <string>
#include <vector>

#include "scene/area.h"
#include "scene/unit_handle.h"

class cResource;
class rArchive;
class rMovie;
class rRenderTargetTexture;
class rTexture;
class uImagePlaneFilter;
class uScheduler;

// The base of the samples, an area of its own under each sample on the area stack: it puts a
// free camera on line 1 through viewport 0, and every unit goes when it ends. A sample above it
// shares that camera and ends only the units it made itself, so the next sample keeps the camera.
class aSample : public cArea {
    RK_CLASS(aSample)

public:
    void init() override;
    void exit() override;
    // The base's camera (this area's own when it is the base).
    cUnit* freeCamera() const;

protected:
    // Loads `archive` in the background; ready once it has finished.
    bool loadArchive(const char* archive);
    // A timeline from its start on line 0; null when it is missing.
    uScheduler* playTimeline(const char* path);
    // Adds `unit` to `line` as one of this sample's own; false (the unit deleted) when it cannot.
    bool addOwnUnit(cUnit* unit, u32 line);
    ~aSample() override;

    cUnitHandle mCamera;
    std::vector<cUnitHandle> mOwnUnits;
    rArchive* mpArchive = nullptr;
    bool mRequested = false;
};

class aSample1 : public aSample {
    RK_CLASS(aSample1)
public:
    bool isReady() override { return loadArchive("sample\\HDR\\hdr"); }
    void init() override;
    RkClassInfo* getParentArea() const override { return &aSample::sClassInfo; }
    const char* getAreaName() const override { return "HDRTestRoom"; }
    void addProperties(RkPropertyList& list) override;
    uScheduler* mpScheduler = nullptr;
};

class aSample2 : public aSample {
    RK_CLASS(aSample2)
public:
    ~aSample2() override;
    bool isReady() override { return loadArchive("sample\\texture\\colorbar"); }
    void init() override;
    void exit() override;
    RkClassInfo* getParentArea() const override { return &aSample::sClassInfo; }
    const char* getAreaName() const override { return "ColorBar"; }
    void addProperties(RkPropertyList& list) override;
    uImagePlaneFilter* mpImagePlane = nullptr;

private:
    rTexture* mpTexture = nullptr;
};

// The crowd test: "Place" puts mMobCount copies of mpModel, each playing mMotionNo of
// mpMotionList, in rings (app/mob_ring.h); the copies placed before go. A tool scene: it shows
// nothing until a model is set.
class aSample3 : public aSample {
    RK_CLASS(aSample3)
public:
    void init() override;
    void placeMobs();
    u32 mobCount() const { return u32(mMobs.size()); }
    cUnit* mob(u32 i) const { return i < mMobs.size() ? mMobs[i].getAlive() : nullptr; }
    RkClassInfo* getParentArea() const override { return &aSample::sClassInfo; }
    const char* getAreaName() const override { return "MobTest"; }
    void addProperties(RkPropertyList& list) override;
    cResource* mpModel = nullptr;
    cResource* mpMotionList = nullptr;
    cResource* mpMontage = nullptr;
    u32 mMobCount = 1000;
    u32 mMotionNo = 0;
    f32 mRadius = 100.0f;
    f32 mInterval = 100.0f;

private:
    std::vector<cUnitHandle> mMobs;
};

class aSample4 : public aSample {
    RK_CLASS(aSample4)
public:
    // The timeline named after the running benchmark; none (ready at once) when none runs.
    static const char* benchmarkTimeline();
    bool isReady() override;
    void init() override;
    RkClassInfo* getParentArea() const override { return &aSample::sClassInfo; }
    const char* getAreaName() const override { return "BenchmarkTest"; }
    // Only with a benchmark's timeline: once it has gone or played out.
    bool sceneEnded() const override;

private:
    std::string mTimeline; // chosen when the area is made ready
    cUnitHandle mPlaying;  // the timeline's unit
    cResource* mpTimeline = nullptr;
};

// The builder's sample movie with its sound, looping over the whole screen: the movie unit draws
// each picture into a target of the render size, which an image plane shows.
class aSampleMovie : public aSample {
    RK_CLASS(aSampleMovie)
public:
    static constexpr const char* kMoviePath = "movie\\sample";
    ~aSampleMovie() override;
    bool isReady() override;
    void init() override;
    void move() override;
    void exit() override;
    RkClassInfo* getParentArea() const override { return &aSample::sClassInfo; }
    const char* getAreaName() const override { return "MovieTest"; }
    void addProperties(RkPropertyList& list) override;
    cUnit* movieUnit() const { return mMovie.get(); }

private:
    rMovie* mpClip = nullptr;
    rRenderTargetTexture* mpTarget = nullptr;
    cUnitHandle mMovie;
};

class aViewer : public cArea {
    RK_CLASS(aViewer)
public:
    void init() override;
    void exit() override;
};

class aViewerNoLight : public cArea {
    RK_CLASS(aViewerNoLight)
public:
    void init() override;
    void exit() override;
};
