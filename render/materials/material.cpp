/*
 * Implements the material: attribute bits packed into one word, state words recomputed after every
 * attribute change, and the technique variation (mPipeline) kept in step with per-switch values
 * (mFragment). That sync reads the installed MaterialTechniques table as a mixed-radix number.
 * When the table does not describe the technique, only fragment 0 (the skin) follows the
 * variation, in base kSkinValues. Reference counts decide the material's lifetime, texture members
 * hold references through the resource system, and apply() hands everything to a MaterialSink.
 */
#include "render/materials/material.h"

#include <algorithm>

#include "foundation/ascii_text.h"
#include "foundation/property.h"
#include "foundation/string.h"
#include "render/materials/material_techniques.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_property.h"
#include "resource/resource_system.h"

RK_REGISTER_CLASS(cMaterial, RkObject)

namespace {

// The switches of the technique in `slot` as the installed table describes them (at most
// cMaterial::kMaxSwitches); 0 when it describes none.
u32 switchesOf(const MaterialTechniques* t, s32 slot)
{
    // A null table or negative slot gives 0; the cap keeps every loop over switches within
    // mFragment.
    return t && slot >= 0 ? std::min(t->switchCount(slot), cMaterial::kMaxSwitches) : 0;
}

u32 valueCount(const MaterialTechniques* t, s32 slot, u32 index)
{
    // At least 1, so a switch listed with no values neither divides by zero nor widens the
    // variation.
    return std::max(t->switchValueCount(slot, index), 1u);
}

// Property callbacks receive an RkObject; this casts it back to the registered class.
template <class T> T& self(RkObject* o) { return *static_cast<T*>(o); }

} // namespace

// State words are built from the default attribute word: opaque, with depth writes on.
cMaterial::cMaterial() { mWords = materialStateWords(type(), blend(), zWrite(), alphaRef()); }

// The copy starts with its own reference count and takes a reference on the base map, which the
// destructor gives back.
cMaterial::cMaterial(const cMaterial& other)
    : RkObject(), mBaseMapFactor(other.mBaseMapFactor), mTransparency(other.mTransparency),
      mSpecularFactor(other.mSpecularFactor), mTechnique(other.mTechnique), mPipeline(other.mPipeline),
      mAttr(other.mAttr), mWords(other.mWords), mpBaseMap(other.mpBaseMap)
{
    std::copy(std::begin(other.mDiffuseFactor), std::end(other.mDiffuseFactor), mDiffuseFactor);
    std::copy(std::begin(other.mFragment), std::end(other.mFragment), mFragment);
    retain(mpBaseMap);
}

cMaterial::~cMaterial() { drop(mpBaseMap); }

cMaterial* cMaterial::clone() const { return new cMaterial(*this); }

void cMaterial::release()
{
    // Deletes once the count reaches zero or below.
    if (--mRefCount <= 0)
        delete this;
}

void cMaterial::retain(cResource* resource)
{
    if (resource && sResource::sInstance)
        sResource::sInstance->addRef(resource);
}

void cMaterial::drop(cResource* resource)
{
    if (resource && sResource::sInstance)
        sResource::sInstance->release(resource);
}

void cMaterial::setTextureMember(rTexture*& member, rTexture* texture)
{
    // Retaining before dropping keeps a texture alive when the same one is set again.
    retain(texture);
    drop(member);
    member = texture;
}

// ---- technique and variation

void cMaterial::setTechnique(s32 slot)
{
    // Any negative slot is stored as -1, and the fragments are decoded again from the current
    // variation under the new technique.
    mTechnique = slot < 0 ? -1 : slot;
    fragmentsFromPipeline();
}

bool cMaterial::setTechniqueName(const char* name)
{
    MaterialTechniques* t = MaterialTechniques::current();
    if (!t)
        return false;
    // A null or empty name clears the technique and counts as success; an unknown name also clears
    // it but returns false.
    const s32 slot = name && *name ? t->findTechnique(name) : -1;
    setTechnique(slot);
    return slot >= 0 || !name || !*name;
}

const char* cMaterial::techniqueName() const
{
    const MaterialTechniques* t = MaterialTechniques::current();
    return t && mTechnique >= 0 ? t->techniqueName(mTechnique) : "";
}

void cMaterial::setPipeline(u32 variation)
{
    mPipeline = variation;
    if (!fragmentsFromPipeline())
        mFragment[0] = u8(mPipeline % kSkinValues);
}

void cMaterial::setSkin(u8 skin)
{
    mFragment[0] = skin;
    // Replaces the lowest base-7 digit and keeps the rest. For example, variation 23 (3×7+2) with
    // skin 5 becomes 26.
    mPipeline = skin + (mPipeline / kSkinValues) * kSkinValues;
}

void cMaterial::setFragment(u32 index, u8 value)
{
    if (index >= kMaxSwitches)
        return;
    mFragment[index] = value;
    // Under a table the variation is re-encoded; otherwise only index 0 affects it, through
    // setSkin, and other indices are just stored.
    if (!pipelineFromFragments() && index == 0)
        setSkin(value);
}

bool cMaterial::fragmentsFromPipeline()
{
    const MaterialTechniques* t = MaterialTechniques::current();
    const u32 switches = switchesOf(t, mTechnique);
    u32 rest = mPipeline;
    // Decodes the variation digit by digit. For switches with 3 and 2 values, variation 5 gives
    // fragment 0 = 5%3 = 2, then 1%2 = 1; fragments above the switch count are left alone.
    for (u32 i = 0; i < switches; ++i) {
        mFragment[i] = u8(rest % valueCount(t, mTechnique, i));
        rest /= valueCount(t, mTechnique, i);
    }
    return switches > 0;
}

bool cMaterial::pipelineFromFragments()
{
    const MaterialTechniques* t = MaterialTechniques::current();
    const u32 switches = switchesOf(t, mTechnique);
    if (!switches)
        return false;
    u32 variation = 0, stride = 1;
    for (u32 i = 0; i < switches; ++i) {
        // This is the inverse encoding: 2×1 + 1×3 = 5.
        variation += mFragment[i] * stride;
        stride *= valueCount(t, mTechnique, i);
    }
    mPipeline = variation;
    return true;
}

const char* cMaterial::pipelineValueName(u32 index) const
{
    const MaterialTechniques* t = MaterialTechniques::current();
    if (index >= switchesOf(t, mTechnique))
        return "";
    const char* name = t->switchValueName(mTechnique, index, mFragment[index]);
    return name ? name : "";
}

bool cMaterial::setPipelineValueName(u32 index, const char* name)
{
    const MaterialTechniques* t = MaterialTechniques::current();
    if (!name || index >= switchesOf(t, mTechnique))
        return false;
    // Values are bounded by 256 because a fragment is one byte; the first name that matches wins.
    for (u32 value = 0; value < t->switchValueCount(mTechnique, index) && value < 256; ++value) {
        const char* candidate = t->switchValueName(mTechnique, index, value);
        if (candidate && rkEqualIgnoringCase(candidate, name)) {
            setFragment(index, u8(value));
            return true;
        }
    }
    return false;
}

// ---- the state word

void cMaterial::setAttributeBits(u32 shift, u32 mask, u32 value)
{
    // The value is masked so that it cannot spill into neighbouring fields, e.g. blend 9 stores
    // 9&7 = 1.
    mAttr = (mAttr & ~(mask << shift)) | (value & mask) << shift;
    // Recomputed on every change, including identifier and priority.
    mWords = materialStateWords(type(), blend(), zWrite(), alphaRef());
}

void cMaterial::setType(u8 type) { setAttributeBits(0, 0xFF, type); }
void cMaterial::setAlphaRef(u8 reference) { setAttributeBits(8, 0xFF, reference); }
void cMaterial::setId(u8 id) { setAttributeBits(16, 0xFF, id); }
void cMaterial::setBlend(u8 blend) { setAttributeBits(24, 7, blend); }
void cMaterial::setZWrite(bool on) { setAttributeBits(27, 1, on); }
void cMaterial::setZThrough(bool on) { setAttributeBits(28, 1, on); }
// A mask of 3 at shift 30 covers bits 30-31.
void cMaterial::setSolidPriority(u8 priority) { setAttributeBits(30, 3, priority); }

// ---- drawing

MaterialSortInputs cMaterial::sortInputs() const
{
    return {type(), faded(), zThrough(), skin(), solidPriority(), mPipeline};
}

MaterialSortKey cMaterial::sortKey(u32 depthPriority) const { return materialSortKey(sortInputs(), depthPriority); }

void cMaterial::setSortKey(MaterialSink& sink, u32 depthPriority) const
{
    const MaterialSortKey key = sortKey(depthPriority);
    sink.setSortKey(key.pass, key.priority);
}

void cMaterial::apply(MaterialSink& sink) const
{
    sink.setTechnique(mTechnique, mPipeline);
    sink.setDrawState(mWords.drawState);
    // Opaque materials clip nothing; otherwise the clip value is the reference over 256, e.g. 128
    // gives 0.5.
    sink.setFloat(MaterialParam::AlphaClip, type() == MATERIAL_OPAQUE ? 0.0f : f32(alphaRef()) / 256.0f);
    // A faded material always blends by alpha, whatever its stored blend.
    sink.setBlendState(faded() ? kBlendAlpha : mWords.blend);
    // The blend factor is the base map factor's w times the transparency.
    sink.setFloat(MaterialParam::BlendFactor, mBaseMapFactor.w * mTransparency);
    if (mpBaseMap) {
        const f32* range = mpBaseMap->range();
        // x, y and z are scaled by the texture's range; w is the range's own fourth value.
        sink.setFloat4(MaterialParam::BaseMapScale, {mBaseMapFactor.x * range[0], mBaseMapFactor.y * range[1],
                                                     mBaseMapFactor.z * range[2], range[3]});
        sink.setTexture(MaterialSampler::AlbedoMap, mpBaseMap);
    } else {
        // Without a base map, a unit scale and the white system texture stand in, so shaders still
        // sample something.
        sink.setFloat4(MaterialParam::BaseMapScale, {1, 1, 1, 1});
        sink.setSystemTexture(MaterialSampler::AlbedoMap, SystemTexture::NullWhite);
    }
    sink.setFloat4(MaterialParam::DiffuseFactor, {mDiffuseFactor[0], mDiffuseFactor[1], mDiffuseFactor[2], 1});
    sink.setFloat(MaterialParam::SpecularFactor, mSpecularFactor);
}

// ---- published members

void cMaterial::addProperties(RkPropertyList& list)
{
    list.addGroup("Material");
    list.addAccessor(
        "TechniqueName", RK_PT_STRING, 0, this,
        [](RkObject* o, void* out) { *static_cast<RkString*>(out) = self<cMaterial>(o).techniqueName(); },
        [](RkObject* o, const void* in) { self<cMaterial>(o).setTechniqueName(static_cast<const RkString*>(in)->c_str()); });
    list.addAccessor("mPipeline", RK_PT_U32, 0, this, rkGetter<&cMaterial::pipeline>, rkSetter<&cMaterial::setPipeline>);
    // The switch value names are not saved: they follow from mPipeline and the technique, and
    // their count is the technique's switch count.
    list.addAccessorArray(
        "Pipeline", RK_PT_STRING, RK_PA_NOSAVE, this,
        [](RkObject* o, u32 i, void* out) { *static_cast<RkString*>(out) = self<cMaterial>(o).pipelineValueName(i); },
        [](RkObject* o) { return switchesOf(MaterialTechniques::current(), self<cMaterial>(o).technique()); },
        [](RkObject* o, u32 i, const void* in) {
            self<cMaterial>(o).setPipelineValueName(i, static_cast<const RkString*>(in)->c_str());
        },
        nullptr);
    list.addAccessor("Skin", RK_PT_U8, 0, this, rkGetter<&cMaterial::skin>, rkSetter<&cMaterial::setSkin>);
    list.addAccessor("ID", RK_PT_U8, 0, this, rkGetter<&cMaterial::id>, rkSetter<&cMaterial::setId>);
    // The reference count can be seen but neither edited nor saved.
    list.add("mRefCount", RK_PT_S32, &mRefCount, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addAccessor("Type", RK_PT_U8, 0, this, rkGetter<&cMaterial::type>, rkSetter<&cMaterial::setType>);
    list.addAccessor("Blend", RK_PT_U8, 0, this, rkGetter<&cMaterial::blend>, rkSetter<&cMaterial::setBlend>);
    list.addAccessor("ZWrite", RK_PT_BOOL, 0, this, rkGetter<&cMaterial::zWrite>, rkSetter<&cMaterial::setZWrite>);
    list.addAccessor("ZThrough", RK_PT_BOOL, 0, this, rkGetter<&cMaterial::zThrough>,
                     rkSetter<&cMaterial::setZThrough>);
    list.addAccessor("mAlphaRef", RK_PT_U8, 0, this, rkGetter<&cMaterial::alphaRef>, rkSetter<&cMaterial::setAlphaRef>);
    list.addAccessor("SolidPriority", RK_PT_U8, 0, this, rkGetter<&cMaterial::solidPriority>,
                     rkSetter<&cMaterial::setSolidPriority>);
    // Always kMaxSwitches entries long; setting one goes through setFragment, so the variation
    // follows.
    list.addAccessorArray(
        "Fragment", RK_PT_U8, 0, this,
        [](RkObject* o, u32 i, void* out) { *static_cast<u8*>(out) = self<cMaterial>(o).fragment(i); },
        [](RkObject*) { return kMaxSwitches; },
        [](RkObject* o, u32 i, const void* in) { self<cMaterial>(o).setFragment(i, *static_cast<const u8*>(in)); },
        nullptr);
    list.addGroupEnd();
    list.addGroup("Base");
    // The base map is published as a resource member.
    rkAddResourceMember(list, "BaseMap", &mpBaseMap, this);
    list.add("BaseMapFactor", RK_PT_FLOAT4, &mBaseMapFactor, this);
    list.add("Transparency", RK_PT_F32, &mTransparency, this);
    list.addGroupEnd();
    list.addGroup("Light");
    list.add("DiffuseFactor", RK_PT_FLOAT3, &mDiffuseFactor, this);
    list.add("SpecularFactor", RK_PT_F32, &mSpecularFactor, this);
    list.addGroupEnd();
}
