#pragma once
// A grid of environment light samples ("GEL" files, model/grid_env_format.h): at each grid point
// the light arriving there as spherical harmonics. The grid environment light (uGridEnvLight)
// blends the samples around a model into its ambient term.
//
// A file is checked whole before anything is taken from it: a size or count that does not fit
// the file, a spacing that is not positive or a value that is not a finite number fails the
// load with a message saying what is wrong (lastError(), and standard error for
// resource-system loads).
#include <string>
#include <vector>

#include "model/light_harmonics.h"
#include "resource/resource.h"

class rGridEnvLight : public cResource {
    RK_CLASS(rGridEnvLight)

public:
    struct Grid {
        u32 size[3] = {0, 0, 0}; // samples along x, y, z
        RkVec3 origin;
        RkVec3 spacing{1, 1, 1};
        std::vector<LightHarmonics> samples; // x fastest
    };

    rGridEnvLight() { mAttr = ATTR_NATIVE; }
    const char* getExtension() const override { return "gel"; }
    bool load(RkStream& stream) override;
    void unload() override { mGrid = Grid{}; }

    const Grid& grid() const { return mGrid; }
    bool empty() const { return mGrid.samples.empty(); }
    // Takes `grid` after the checks a file gets; false (nothing changes, with lastError) when
    // it fails them.
    bool setGrid(Grid grid);
    // Writes the content in the file form; false when the stream does not take it all.
    bool encode(RkStream& out) const;

    // The samples blended at `point` (trilinearly, the point held inside the grid's box).
    LightHarmonics sampleAt(const RkVec3& point) const;
    // Distance from `point` to the box the samples span (0 inside).
    f32 distanceOutside(const RkVec3& point) const;

    const std::string& lastError() const { return mError; }

private:
    bool fail(std::string why);

    Grid mGrid;
    std::string mError;
};
