#pragma once
// A camera list ("LCM" files in the native folder, render/camera_list_format.h): cuts of baked
// frames, each a camera position, a target point, an orientation and a field of view.
// uMotionCamera plays them.
//
// A file is checked whole before anything is taken from it: a count or offset that does not fit
// the file, a cut with no frames or a value that is not a finite number fails the load with a
// message saying what is wrong (lastError(), and standard error for resource-system loads).
#include <string>
#include <vector>

#include "foundation/math_quaternion.h"
#include "resource/resource.h"

class rCameraList : public cResource {
    RK_CLASS(rCameraList)

public:
    struct Frame {
        RkVec3 position;
        RkVec3 target;
        RkQuat orientation;
        f32 fov = 60.0f; // degrees
    };
    struct Cut {
        u32 fovType = 0;           // 0: vertical field of view, otherwise horizontal
        std::vector<Frame> frames; // none: an empty cut, which playback skips
    };

    rCameraList() { mAttr = 0x12; }
    ~rCameraList() override { clear(); }
    const char* getExtension() const override { return "lcm"; }
    bool load(RkStream& stream) override;
    void unload() override { clear(); }

    u32 cutCount() const { return u32(mCuts.size()); }
    // Null when `index` names no cut.
    const Cut* cut(u32 index) const { return index < mCuts.size() ? &mCuts[index] : nullptr; }
    // Takes `cuts` as the content after the checks a file gets; false (nothing changes, with
    // lastError) when they fail them.
    bool setCuts(std::vector<Cut> cuts);
    // Writes the content in the file form; false when the stream does not take it all.
    bool encode(RkStream& out) const;

    const std::string& lastError() const { return mError; }

protected:
    // Records why an operation failed (and says so on standard error for resource-system
    // loads); false. fail() drops the cuts too.
    bool refuse(std::string why);
    bool fail(std::string why);
    // Drops the cuts (non-virtual: the destructor calls it).
    void clear() { mCuts.clear(); }

private:
    class Parser;

    std::vector<Cut> mCuts;
    std::string mError;
};
