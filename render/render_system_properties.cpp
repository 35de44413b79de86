// The render system's published members and tool buttons.
#include "foundation/property.h"
#include "render/render_system.h"
#include "render/commands/trans_element.h"

namespace {

// Valid only because every accessor below is added with `this` as the owner.
sRender* self(RkObject* owner) { return static_cast<sRender*>(owner); }

// Flags for entries that are only shown: they cannot be edited and are not written out.
constexpr u16 kView = RK_PA_READONLY | RK_PA_NOSAVE;

} // namespace

void sRender::addProperties(RkPropertyList& list)
{
    // The base class entries come first, ahead of the render groups.
    cSystem::addProperties(list);
    list.add("RenderFps", RK_PT_F32, &mRenderFps, this, kView);

    list.addGroup("Presentation");
    // Goes through setPresentInterval rather than the field, so whatever that setter does runs on
    // edit.
    list.addAccessor("PresentInterval", RK_PT_U32, 0, this, rkGetter<&sRender::presentInterval>,
                     rkSetter<&sRender::setPresentInterval>);
    // Always reports 0 and has no setter.
    list.addAccessor("PresentThreshold", RK_PT_U32, kView, this, [](RkObject*, void* out) { *static_cast<u32*>(out) = 0; },
                     nullptr);
    list.add("mPresentRect", RK_PT_RECT, &mPresentRect, this, kView);
    list.add("ScaleMode", RK_PT_S32, &mScaleMode, this);
    list.addGroupEnd();

    list.addGroup("Display");
    list.add("mDisplaySize", RK_PT_SIZE, &mDisplaySize, this, kView);
    list.add("mScreenSize", RK_PT_SIZE, &mScreenSize, this, kView);
    list.add("mBaseDisplaySize", RK_PT_SIZE, &mBaseDisplaySize, this, kView);
    // Computed on each read from the back-buffer accessors and narrowed to s32 to fit RenderSize.
    list.addAccessor("BackBufferSize", RK_PT_SIZE, kView, this,
                     [](RkObject* o, void* out) {
                         *static_cast<RenderSize*>(out) = {s32(self(o)->backBufferWidth()), s32(self(o)->backBufferHeight())};
                     },
                     nullptr);
    list.addGroupEnd();

    list.addGroup("DAC Control");
    // Edited through setGamma rather than by writing a field.
    list.addAccessor("Gamma", RK_PT_F32, 0, this, rkGetter<&sRender::gamma>, rkSetter<&sRender::setGamma>);
    list.addGroupEnd();

    list.addGroup("PassProfile");
    list.addArray("mPassProfile", RK_PT_CLASS, 0, this, mPassProfile, kPasses);
    list.addGroupEnd();
    list.addGroup("TransProfile");
    // Marked only not-saved, so these entries stay editable. mPassProfile above is saved.
    list.addArray("mTrans", RK_PT_CLASS, RK_PA_NOSAVE, this, mTrans, kRecorders);
    list.addGroupEnd();

    list.addGroup("RenderingMode");
    list.add("mDynamicTrans", RK_PT_BOOL, &mDynamicTrans, this);
    list.add("mParallelTrans", RK_PT_BOOL, &mParallelTrans, this);
    list.add("mParallelRendering", RK_PT_BOOL, &mParallelRendering, this);
    list.add("mDisableRendering", RK_PT_BOOL, &mDisableRendering, this);
    list.add("mPersRate", RK_PT_F32, &mPersRate, this);
    // Shows mMsaaMode, the mode in effect after the last reset, not the user's stored choice
    // behind the MSAA item.
    list.add("AntiAliasing", RK_PT_U32, &mMsaaMode, this, kView);
    list.addGroupEnd();

    list.addGroup("TransElements");
    list.addAccessorArray(
        "Elements", RK_PT_CLASSREF, kView, this,
        [](RkObject* o, u32 index, void* out) {
            // Builds the whole element list on every indexed read, so reading n entries builds it
            // n times. An index past the end yields null.
            std::vector<cTrans::Element*> all = self(o)->elements().elements();
            *static_cast<RkObject**>(out) = index < all.size() ? all[index] : nullptr;
        },
        [](RkObject* o) { return self(o)->elements().count(); }, nullptr, nullptr);
    list.addGroupEnd();

    list.addGroup("TempTextures");
    // Reads mTempPool when the list is built, so the pool must already exist by then.
    list.addArray("TempTexture", RK_PT_CLASS, kView, this, mTempPool->entries(), kTempTextures);
    list.addGroupEnd();

    list.addGroup("FrameTexture");
    list.addRef("mpScreenTexture", &mTargets.mpScreenTexture, this, kView);
    list.addRef("mpScreenPrevTexture", &mTargets.mpScreenPrevTexture, this, kView);
    list.addRef("mpScreenZTexture", &mTargets.mpScreenZTexture, this, kView);
    list.addRef("mpScreenQTexture", &mTargets.mpScreenQTexture, this, kView);
    list.addRef("mpCacheFrameTexture", &mTargets.mpCacheFrameTexture, this, kView);
    list.addRef("mpLightMaskTexture", &mTargets.mpLightMaskTexture, this, kView);
    // Only raises mStoreFrame; the event itself stores nothing.
    list.addEvent("Store Frame", this, [](RkObject* o) { self(o)->mStoreFrame = true; });
    list.addGroupEnd();

    list.addGroup("Shader");
    list.add("mShaderWarming", RK_PT_BOOL, &mShaderWarming, this);
    list.addEvent("Save Log", this, [](RkObject* o) { self(o)->saveShaderLog(); });
    list.addGroupEnd();

    list.addGroup("Caps");
    // A reference, so the entries below point into mCaps itself and show its current values.
    RenderCaps& c = mCaps;
    list.addAccessor("DeviceName", RK_PT_CSTRING, kView, this,
                     [](RkObject* o, void* out) {
                         *static_cast<const char**>(out) = self(o)->caps().deviceName.c_str();
                     },
                     nullptr);
    list.add("VideoMemory", RK_PT_U64, &c.videoMemory, this, kView);
    list.add("VSVersion", RK_PT_U32, &c.vsVersion, this, kView);
    list.add("PSVersion", RK_PT_U32, &c.psVersion, this, kView);
    list.add("HDRMSAA", RK_PT_U32, &c.hdrMsaa, this, kView);
    list.add("LDRMSAA", RK_PT_U32, &c.ldrMsaa, this, kView);
    list.add("MDRMSAA", RK_PT_U32, &c.mdrMsaa, this, kView);
    list.add("HDRCSAA", RK_PT_U32, &c.hdrCsaa, this, kView);
    list.add("LDRCSAA", RK_PT_U32, &c.ldrCsaa, this, kView);
    list.add("MDRCSAA", RK_PT_U32, &c.mdrCsaa, this, kView);
    list.add("VTFetch", RK_PT_U32, &c.vertexTextureFetch, this, kView);
    list.add("GammaCorrent", RK_PT_BOOL, &c.gammaCorrect, this, kView);
    list.add("PureDevice", RK_PT_BOOL, &c.pureDevice, this, kView);
    list.add("HDRBlending", RK_PT_BOOL, &c.hdrBlending, this, kView);
    list.add("HDRFiltering", RK_PT_BOOL, &c.hdrFiltering, this, kView);
    list.add("TexturePow2", RK_PT_BOOL, &c.texturePow2, this, kView);
    list.add("RTFormat", RK_PT_U32, &c.renderTargetFormats, this, kView);
    list.addGroupEnd();
}
