// Setting a camera into a recorder: the record, the depth scale and the camera's parameters.
#include "render/commands/trans_camera.h"

#include "render/commands/trans.h"

const char* const kTransCameraParamNames[TRANS_CAMERA_PARAMS] = {
    "gLwView",     "gLwViewI",     "gLwProj",     "gLwProjI",       "gLwViewProj",
    "gLwViewProjI", "gLwPrevView", "gLwPrevProj", "gLwPrevViewProj",
};

// Transposes the matrix: register row r takes column r of `m`. For example, registers[1] is
// m.m[1][0].
void transMatrixRegisters(const RkMatrix44& m, f32 (&registers)[16])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            registers[r * 4 + c] = m.m[c][r];
}

void cTrans::setCamera(const TransCamera& camera)
{
    // The record and the projection scale are stored even when there is no shared parameter table
    // to fill.
    mBlock->camera = camera;
    // m[1][1] is the projection's vertical scale term.
    setProjectionScale(camera.projection.m[1][1]);
    if (!mpShared)
        return;
    const RkMatrix44 viewProjection = camera.view * camera.projection;
    RkMatrix44 inverses[3];
    // A singular matrix (a camera squashed flat) inverts to the identity.
    rkInverse(camera.view, inverses[0]);
    rkInverse(camera.projection, inverses[1]);
    rkInverse(viewProjection, inverses[2]);
    // The order follows TransCameraParam. The last entry is filled in below with the previous
    // frame's view-projection.
    const RkMatrix44* values[TRANS_CAMERA_PARAMS] = {
        &camera.view,         &inverses[0], &camera.projection,
        &inverses[1],         &viewProjection, &inverses[2],
        &camera.previousView, &camera.previousProjection, nullptr,
    };
    const RkMatrix44 previousViewProjection = camera.previousView * camera.previousProjection;
    values[TRANS_CAMERA_PREV_VIEW_PROJ] = &previousViewProjection;
    for (u32 p = 0; p < TRANS_CAMERA_PARAMS; ++p) {
        const s32 slot = mpShared->cameraSlots[p];
        // A negative slot marks a parameter that no shader uses, so its matrix is skipped.
        if (slot < 0)
            continue;
        f32 registers[16];
        transMatrixRegisters(*values[p], registers);
        // Uploads the 16 floats as four registers starting at the parameter's slot.
        setFloats(u32(slot), registers, 4);
    }
}
