#pragma once
// A camera that plays the cuts of a camera list (render/camera_list.h). Each move takes cut
// mCut at mFrame (render/camera_cut_playback.h), places the camera there, then advances mFrame
// by mSpeed times the frame step. At the end of a cut it stops on the last frame, or with
// mRepeat starts again from frame 0, moving on to the next cut (after the last, the first)
// unless mCutRepeat holds it on the same one. Every read stays inside the cut: a frame beyond a
// shorter cut (after mCut changed) or not a number is brought inside it first.
//
// The offsets move the shot: mOffsetPos both points, mTrackPos the position and mTrackTarget the
// target (which follows mTrackPos with mTrackLink); mZoom adds degrees to the field of view and
// mRoll turns the camera about its view direction (positive: its up vector towards its right).
// mShowPath is published for the tools; nothing draws the path yet.
#include "render/camera_cut_playback.h"
#include "render/camera_unit.h"

class uMotionCamera : public uCamera {
    RK_CLASS(uMotionCamera)

public:
    ~uMotionCamera() override;

    void move() override;
    // mFov + mZoom within [0.01, 179.99] degrees; horizontal with a non-zero mFovType.
    RkMatrix44 projectionMatrix() const override;
    void addProperties(RkPropertyList& list) override;

    rCameraList* cameraList() const { return mpCameraList; }
    // Holds a reference on the list through the resource system (when there is one; otherwise
    // the caller keeps the list alive while the camera has it).
    void setCameraList(rCameraList* list);
    // Places the camera at mFrame of mCut without advancing (what move() does first).
    bool place();

    // Published members.
    u32 mCut = 0;
    f32 mFrame = 0.0f;
    f32 mSpeed = 1.0f;
    bool mRepeat = false;
    bool mCutRepeat = false;
    bool mShowPath = false;
    u32 mFovType = 0; // 0 vertical, otherwise horizontal; taken from the cut
    RkVec3 mOffsetPos;
    RkVec3 mTrackPos;
    RkVec3 mTrackTarget;
    bool mTrackLink = false;
    f32 mZoom = 0.0f; // degrees added to the field of view
    f32 mRoll = 0.0f; // degrees

private:
    rCameraList* mpCameraList = nullptr;
};
