/*
 * Registers RenderPass in the class registry so it can be made by name, and publishes its fields
 * as properties. setCounters copies a replay's per-pass counters into the record, and
 * addProperties lists the enable switch, the name and those counters for the tools.
 */
#include "render/render_pass.h"

#include "foundation/property.h"

constinit RkClassInfo RenderPass::sClassInfo{};
namespace {
// The registration runs during static initialisation, with RkObject as the base class.
[[maybe_unused]] const RkClassInfo& gPassClass = RkClassInfo::registerClass(
    RenderPass::sClassInfo, "sRender::Pass", &RkObject::sClassInfo, sizeof(RenderPass), 0, &RenderPass::classNewInstance);
} // namespace

// Every counter is overwritten rather than added to, so the record holds only the numbers of the
// last call.
void RenderPass::setCounters(const TransPassCounters& c)
{
    mCommand = c.command;
    mMesh = c.mesh;
    mPolygon = c.polygon;
    mClear = c.clear;
    mResolve = c.resolve;
    mVShader = c.vertexShader;
    mPShader = c.pixelShader;
    mVSConstant = c.vertexConstant;
    mPSConstant = c.pixelConstant;
    mDrawState = c.drawState;
    mBlendState = c.blendState;
    mSamplerState = c.samplerState;
}

// mEnable is the only writable, saved property; the name and every counter are read-only and
// unsaved, the counters grouped under "Counter" up to addGroupEnd.
void RenderPass::addProperties(RkPropertyList& list)
{
    list.add("mEnable", RK_PT_BOOL, &mEnable, this);
    list.add("mName", RK_PT_CSTRING, &mName, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addGroup("Counter");
    const u16 counter = RK_PA_READONLY | RK_PA_NOSAVE;
    list.add("mCommand", RK_PT_U32, &mCommand, this, counter);
    list.add("mMesh", RK_PT_U32, &mMesh, this, counter);
    list.add("mPolygon", RK_PT_U32, &mPolygon, this, counter);
    list.add("mClear", RK_PT_U32, &mClear, this, counter);
    list.add("mResolve", RK_PT_U32, &mResolve, this, counter);
    list.add("mVShader", RK_PT_U32, &mVShader, this, counter);
    list.add("mPShader", RK_PT_U32, &mPShader, this, counter);
    list.add("mVSConstant", RK_PT_U32, &mVSConstant, this, counter);
    list.add("mPSConstant", RK_PT_U32, &mPSConstant, this, counter);
    list.add("mDrawState", RK_PT_U32, &mDrawState, this, counter);
    list.add("mBlendState", RK_PT_U32, &mBlendState, this, counter);
    list.add("mSamplerState", RK_PT_U32, &mSamplerState, this, counter);
    list.addGroupEnd();
}
