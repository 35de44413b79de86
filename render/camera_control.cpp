/*
 * Holds the one installed camera-control reader in an atomic pointer, so one thread may install it
 * while another reads.
 */
#include "render/camera_control.h"

#include <atomic>

namespace {

std::atomic<CameraControlReader> gReader{nullptr};

} // namespace

void rkSetCameraControlReader(CameraControlReader reader) { gReader.store(reader, std::memory_order_release); }

bool rkReadCameraControl(CameraControlInput& out)
{
    const CameraControlReader reader = gReader.load(std::memory_order_acquire);
    return reader && reader(out);
}
