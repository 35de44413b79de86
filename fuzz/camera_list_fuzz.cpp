// Feeds arbitrary bytes to the camera-list loaders: a file must load or fail cleanly, and a
// motion camera playing any cut of a list that loads, from any frame, at any speed, with or
// without repeat, must stay inside the cut and give finite matrices.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "foundation/math_view.h"
#include "foundation/memory_stream.h"
#include "render/camera_list_xml.h"
#include "render/motion_camera.h"

namespace {

void play(rCameraList& list)
{
    const f32 frames[] = {-1.0f, 0.0f, 0.5f, 2.5f, 1e6f, 3e9f, -3e9f, std::numeric_limits<f32>::infinity(),
                          std::numeric_limits<f32>::quiet_NaN()};
    const f32 speeds[] = {1.0f, -1.0f, 1e7f, std::numeric_limits<f32>::quiet_NaN()};
    uMotionCamera camera;
    camera.setCameraList(&list);
    for (u32 cut = 0; cut <= list.cutCount(); ++cut)
        for (f32 frame : frames)
            for (f32 speed : speeds)
                for (int mode = 0; mode < 4; ++mode) {
                    camera.mCut = cut;
                    camera.mFrame = frame;
                    camera.mSpeed = speed;
                    camera.mRepeat = mode & 1;
                    camera.mCutRepeat = mode & 2;
                    camera.move();
                    camera.move();
                    if (!rkIsFinite(camera.viewMatrix()) || !rkIsFinite(camera.projectionMatrix()))
                        std::abort();
                }
    camera.setCameraList(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rCameraList list;
    RkMemoryStream in(data, size);
    if (list.load(in))
        play(list);
    rCameraListXml editable;
    RkMemoryStream text(data, size);
    if (editable.load(text)) {
        play(editable);
        RkMemoryStream out;
        if (!editable.convert(out))
            std::abort();
    }
    return 0;
}
