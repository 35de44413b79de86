#pragma once
// Areas reached from the tools' area list and the benchmark table rather than the menus: the
// sample scenes on a free camera, and the viewers.
#include <string>

#include "scene/area.h"
#include "scene/unit_handle.h"

class cResource;
class rArchive;
class rMovie;
class rRenderTargetTexture;
class rTexture;
class uImagePlaneFilter;
class uScheduler;

// A free camera on line 1 through viewport 0; every unit goes at the end.
class aSample : public cArea {
    RK_CLASS(aSample)

public:
    void init() override;
    void exit() override;
    cUnit* freeCamera() const { return mCamera.get(); }

protected:
    // Loads `archive` in the background; ready once it has finished.
    bool loadArchive(const char* archive);
    // A timeline from its start on line 0; null when it is missing.
    uScheduler* playTimeline(const char* path);
    ~aSample() override;

    cUnitHandle mCamera;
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

class aSample3 : public aSample {
    RK_CLASS(aSample3)
public:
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

private:
    std::string mTimeline; // chosen when the area is made ready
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
