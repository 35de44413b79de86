// The capture system's published members, as the tool menu and the start-up scene file see them.
#include "capture/capture_system.h"
#include "foundation/property.h"

// Registers the base system's members, then the settings under "Desc" and the run controls under
// "Capture".
void sCapture::addProperties(RkPropertyList& list)
{
    cSystem::addProperties(list);
    list.add("mFilePath", RK_PT_STRING, &mFilePath, this);
    list.add("mFileName", RK_PT_STRING, &mFileName, this);
    list.addGroup("Desc");
    list.add("mTarget", RK_PT_U32, &mTarget, this);
    list.add("mFormat", RK_PT_U32, &mFormat, this);
    list.add("mScaling", RK_PT_U32, &mScaling, this);
    list.add("mAntiAliasing", RK_PT_U32, &mAntiAliasing, this);
    list.add("mMotionBlur", RK_PT_U32, &mMotionBlur, this);
    list.add("mViewBlurPower", RK_PT_F32, &mViewBlurPower, this);
    list.add("mWorldBlurPower", RK_PT_F32, &mWorldBlurPower, this);
    list.add("mFps", RK_PT_F32, &mFps, this);
    list.add("mUseTempFile", RK_PT_BOOL, &mUseTempFile, this);
    list.addGroupEnd();
    list.addGroup("Capture");
    // mCurrentFrame and mOutputFile report a capture under way, so they can be neither edited nor
    // saved.
    list.add("mCurrentFrame", RK_PT_S64, &mCurrentFrame, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mCaptureFrame", RK_PT_S32, &mCaptureFrame, this);
    list.add("mOutputFile", RK_PT_STRING, &mOutputFile, this, RK_PA_READONLY | RK_PA_NOSAVE);
    // Each event casts the RkObject back to sCapture and calls startCapture or stopCapture.
    list.addEvent("Start Capture", this, [](RkObject* o) { static_cast<sCapture*>(o)->startCapture(); });
    list.addEvent("Stop Capture", this, [](RkObject* o) { static_cast<sCapture*>(o)->stopCapture(); });
    list.addGroupEnd();
}

void sCapture::addMenuProperties(RkPropertyList& list)
{
    list.addPageBegin("Capture");
    // The menu shows the same list, wrapped in a "Capture" page.
    addProperties(list);
    list.addPageEnd();
}
