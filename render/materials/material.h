#pragma once
// How a piece of geometry is drawn: technique and variation, pass and sort priority, depth and
// blend state, base map and colour factors. Models make materials by class name and set them up
// through their published members; before each draw the model asks the material for its sort key
// and then to apply itself (both through a MaterialSink, the recorder's side).
//
// Type, alpha reference, identifier and flags share one word: bits 0-7 type, 8-15 alpha
// reference, 16-23 identifier, 24-26 blend, 27 depth writes, 28 no depth test when faded, 30-31
// solid priority. The state words follow every change of type, blend, depth writes or alpha
// reference.
#include "foundation/math_vector.h"
#include "foundation/object.h"
#include "render/materials/material_sink.h"
#include "render/materials/material_state.h"

class cResource;

class cMaterial : public RkObject {
    RK_CLASS(cMaterial)
    RK_ALLOCATE_FROM(RkCategory::Material)

public:
    static constexpr u32 kMaxSwitches = 8;
    // The first switch (skinning) has this many values: setting it keeps the others.
    static constexpr u32 kSkinValues = 7;

    cMaterial();
    // A copy holds its own reference on every texture.
    cMaterial(const cMaterial& other);
    cMaterial& operator=(const cMaterial&) = delete;
    ~cMaterial() override;

    void addProperties(RkPropertyList& list) override;
    // The pass and priority of the material's draws; `depthPriority` orders blended and overlay
    // geometry (larger draws later). setSortKey hands the key to the sink.
    virtual MaterialSortKey sortKey(u32 depthPriority) const;
    void setSortKey(MaterialSink& sink, u32 depthPriority) const;
    // Hands over technique, states, parameters and textures (system textures where maps are
    // missing).
    virtual void apply(MaterialSink& sink) const;
    // Null when no memory is left.
    virtual cMaterial* clone() const;

    // References from the parts of models; the last release deletes the material.
    void addRef() { ++mRefCount; }
    void release();
    s32 refCount() const { return mRefCount; }

    // ---- technique and variation
    s32 technique() const { return mTechnique; }
    void setTechnique(s32 slot);
    // Through the installed MaterialTechniques; false when there is none or it has no slot.
    bool setTechniqueName(const char* name);
    const char* techniqueName() const;
    u32 pipeline() const { return mPipeline; }
    void setPipeline(u32 variation);
    u8 skin() const { return mFragment[0]; }
    void setSkin(u8 skin);
    u8 fragment(u32 index) const { return index < kMaxSwitches ? mFragment[index] : 0; }
    void setFragment(u32 index, u8 value);
    // The name of the current value of a switch of the technique ("" when unknown); setting a
    // value name (compared without case) selects that value.
    const char* pipelineValueName(u32 index) const;
    bool setPipelineValueName(u32 index, const char* name);

    // ---- the state word
    u8 type() const { return u8(mAttr); }
    void setType(u8 type);
    u8 alphaRef() const { return u8(mAttr >> 8); }
    void setAlphaRef(u8 reference);
    u8 id() const { return u8(mAttr >> 16); }
    void setId(u8 id);
    u8 blend() const { return u8(mAttr >> 24 & 7); }
    void setBlend(u8 blend);
    bool zWrite() const { return mAttr >> 27 & 1; }
    void setZWrite(bool on);
    bool zThrough() const { return mAttr >> 28 & 1; }
    void setZThrough(bool on);
    u8 solidPriority() const { return u8(mAttr >> 30); }
    void setSolidPriority(u8 priority);
    u32 attributeWord() const { return mAttr; }
    MaterialStateWords stateWords() const { return mWords; }

    // ---- base and light
    rTexture* baseMap() const { return mpBaseMap; }
    // Takes its own reference and gives back the old one's.
    void setBaseMap(rTexture* texture) { setTextureMember(mpBaseMap, texture); }
    // Drawn faded (alpha-blended) when Transparency is below 1.
    bool faded() const { return mTransparency < 1.0f; }

    RkVec4 mBaseMapFactor{1, 1, 1, 1};
    f32 mTransparency = 1;
    f32 mDiffuseFactor[3] = {1, 1, 1};
    f32 mSpecularFactor = 1;

protected:
    // Texture members hold a reference through the resource system (when there is one).
    static void retain(cResource* resource);
    static void drop(cResource* resource);
    void setTextureMember(rTexture*& member, rTexture* texture);
    MaterialSortInputs sortInputs() const;

private:
    void setAttributeBits(u32 shift, u32 mask, u32 value);
    // Switch values from the variation, and the variation from the switch values, by the
    // installed technique table; false when it does not describe the technique.
    bool fragmentsFromPipeline();
    bool pipelineFromFragments();

    s32 mTechnique = -1;
    u32 mPipeline = 0;
    u8 mFragment[kMaxSwitches] = {};
    s32 mRefCount = 1;
    u32 mAttr = MATERIAL_OPAQUE | 1u << 27;
    MaterialStateWords mWords{};
    rTexture* mpBaseMap = nullptr;
};
