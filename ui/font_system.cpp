/*
 * Keeps the font system's state: group metrics, and glyph-texture slots that are filled from font
 * files or from the runtime generator. Each slot is filled completely, then indexed by setGlyphs,
 * and only then published by raising its group flag; emptying reverses that order through
 * withdraw. Group metrics and flags are written with release stores and read with acquire loads.
 * Slot claiming and clearing run under the system lock. The constructor looks up the shader,
 * builds the vertex declaration and generates group 0.
 */
#include "ui/font_system.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "foundation/property.h"
#include "render/commands/trans_buffers.h"
#include "render/render_system.h"
#include "render/shader_resource.h"
#include "render/shader_system.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_system.h"
#include "ui/font_resource.h"

RK_REGISTER_CLASS(sFont, cSystem)
RK_REGISTER_CLASS(sFont::FontGroup, RkObject)
RK_REGISTER_ABSTRACT_CLASS(sFont::TextureBase, RkObject)
RK_REGISTER_CLASS(sFont::ResourceTexture, sFont::TextureBase)
RK_REGISTER_CLASS(sFont::RuntimeTexture, sFont::TextureBase)
RK_REGISTER_CLASS(sFont::Generator, RkObject)
RK_REGISTER_CLASS(sFont::DrawWork, RkObject)

namespace {

// Out-of-range cell sizes are pinned, so 300 becomes 255 and -4 becomes 0.
u8 clampU8(s32 value) { return u8(std::clamp(value, 0, 255)); }

} // namespace

// ---- groups

void sFont::FontGroup::publish(u8 width, u8 height, u8 codeType)
{
    // Width is stored last and read first, so a reader that sees the new width also sees the
    // height and code type stored before it.
    std::atomic_ref<u8>(mCodeType).store(codeType, std::memory_order_release);
    std::atomic_ref<u8>(mFontHeight).store(height, std::memory_order_release);
    std::atomic_ref<u8>(mFontWidth).store(width, std::memory_order_release);
}

void sFont::FontGroup::read(u8* width, u8* height, u8* codeType) const
{
    // atomic_ref needs a non-const object, hence the cast on this const reader.
    auto& self = const_cast<FontGroup&>(*this);
    *width = std::atomic_ref<u8>(self.mFontWidth).load(std::memory_order_acquire);
    *height = std::atomic_ref<u8>(self.mFontHeight).load(std::memory_order_acquire);
    *codeType = std::atomic_ref<u8>(self.mCodeType).load(std::memory_order_acquire);
}

void sFont::FontGroup::addProperties(RkPropertyList& list)
{
    list.add("mGroupNo", RK_PT_U8, &mGroupNo, this, RK_PA_READONLY);
    list.add("mFontWidth", RK_PT_U8, &mFontWidth, this);
    list.add("mFontHeight", RK_PT_U8, &mFontHeight, this);
    list.add("mCodeType", RK_PT_U8, &mCodeType, this);
}

// ---- glyph textures

u16 sFont::TextureBase::groupFlag() const
{
    return std::atomic_ref<u16>(const_cast<u16&>(mGroupFlag)).load(std::memory_order_acquire);
}

void sFont::TextureBase::setGlyphs(const FontGlyph* glyphs, u32 count)
{
    mpGlyphs = glyphs;
    // A null table counts as empty, whatever count says.
    mGlyphNum = glyphs ? count : 0;
    mIndex.resize(mGlyphNum);
    for (u32 i = 0; i < mGlyphNum; ++i)
        mIndex[i] = u32(glyphs[i].code) << 16 | i;
    std::sort(mIndex.begin(), mIndex.end());
}

void sFont::TextureBase::publish(u16 flag)
{
    std::atomic_ref<u16>(mGroupFlag).store(flag, std::memory_order_release);
}

void sFont::TextureBase::withdraw()
{
    // The flag drops before the table goes, so drawing stops using the slot before its glyphs
    // vanish.
    std::atomic_ref<u16>(mGroupFlag).store(0, std::memory_order_release);
    mpGlyphs = nullptr;
    mGlyphNum = 0;
    mGlyphCapacity = 0;
    mIndex.clear();
}

const FontGlyph* sFont::TextureBase::find(u16 code, u32* entry) const
{
    // code << 16 is the smallest key for that code, so lower_bound lands on its first table entry.
    auto it = std::lower_bound(mIndex.begin(), mIndex.end(), u32(code) << 16);
    if (it == mIndex.end() || (*it >> 16) != code)
        return nullptr;
    if (entry)
        *entry = *it & 0xFFFF;
    return &mpGlyphs[*it & 0xFFFF];
}

void sFont::TextureBase::cellOrigin(u32 cell, s32* left, s32* top) const
{
    // A 1024-wide texture with 27-pixel cells has 37 columns. On a page of more than 40 cells,
    // cell 40 sits at left 81 (3 * 27) and top 27 (row 1).
    const u32 columns = mFontWidth > 0 ? u32(TexWidth / mFontWidth) : 0;
    const u32 perPage = cellsPerPage();
    if (columns == 0 || perPage == 0) {
        *left = *top = 0;
        return;
    }
    // Cells on later pages reuse the same positions; only the page tells them apart.
    const u32 c = cell % perPage;
    *left = s32(c % columns) * mFontWidth;
    *top = s32(c / columns) * mFontHeight;
}

void sFont::TextureBase::addProperties(RkPropertyList& list)
{
    const u16 ro = RK_PA_READONLY;
    // The group flag is the only texture field left writable here; the counts are also kept out of
    // saves.
    list.add("mGroupFlag", RK_PT_U16, &mGroupFlag, this);
    list.add("mStorageType", RK_PT_U8, &mStorageType, this, ro);
    list.add("mCodeType", RK_PT_U8, &mCodeType, this, ro);
    list.add("mGlyphNum", RK_PT_U32, &mGlyphNum, this, ro | RK_PA_NOSAVE);
    list.add("mGlyphCapacity", RK_PT_U32, &mGlyphCapacity, this, ro | RK_PA_NOSAVE);
    list.add("TexWidth", RK_PT_S32, &TexWidth, this, ro);
    list.add("TexHeight", RK_PT_S32, &TexHeight, this, ro);
    list.add("mFontWidth", RK_PT_S32, &mFontWidth, this, ro);
    list.add("mFontHeight", RK_PT_S32, &mFontHeight, this, ro);
    list.add("mProportional", RK_PT_BOOL, &mProportional, this, ro);
}

TransTextureRef sFont::ResourceTexture::getTexture() const
{
    // Resource slots hand out the device texture of their rTexture, while runtime slots hand out
    // their own cTrans texture.
    return {nullptr, mpTexture ? mpTexture->deviceTexture() : nullptr};
}

void sFont::ResourceTexture::fill(rFont& font, u32 entry, const FontEntry& source, rTexture* texture)
{
    // Clearing first releases any texture this slot already held before the new reference is
    // taken.
    clear();
    mpFont = &font;
    mEntryIndex = entry;
    mpTexture = texture;
    // The slot holds its own reference, independent of the rFont's, and gives it back in clear.
    if (texture && sResource::sInstance)
        sResource::sInstance->addRef(texture);
    mFontWidth = source.cellWidth;
    mFontHeight = source.cellHeight;
    TexWidth = source.textureWidth;
    TexHeight = source.textureHeight;
    mStorageType = source.storageType;
    mCodeType = source.codeType;
    mProportional = source.proportional;
    mGlyphCapacity = source.capacity();
    // The glyph pointer goes into the rFont's entry, so the entry must outlive this slot's use of
    // it.
    setGlyphs(source.glyphs.data(), u32(source.glyphs.size()));
    publish(source.groupFlag);
}

void sFont::ResourceTexture::clear()
{
    withdraw();
    if (mpTexture && sResource::sInstance)
        sResource::sInstance->release(mpTexture);
    mpTexture = nullptr;
    mpFont = nullptr;
    mEntryIndex = 0;
}

void sFont::ResourceTexture::addProperties(RkPropertyList& list)
{
    TextureBase::addProperties(list);
    list.addRef("mpFont", &mpFont, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addRef("mpTexture", &mpTexture, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mEntryIndex", RK_PT_U32, &mEntryIndex, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addEvent("clear", this, [](RkObject* o) { static_cast<ResourceTexture*>(o)->clear(); });
}

void sFont::RuntimeTexture::clear()
{
    withdraw();
    mTable.clear();
    // shrink_to_fit actually frees the table, so empty() is true again once the texture is gone.
    mTable.shrink_to_fit();
    if (mpFontTex)
        mpFontTex->release();
    mpFontTex = nullptr;
}

void sFont::RuntimeTexture::addProperties(RkPropertyList& list)
{
    TextureBase::addProperties(list);
    list.addRef("mpFontTex", &mpFontTex, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addEvent("clear", this, [](RkObject* o) { static_cast<RuntimeTexture*>(o)->clear(); });
}

void sFont::Generator::addProperties(RkPropertyList& list)
{
    list.add("mFontType", RK_PT_U32, &mFontType, this);
    list.add("mFontGroup", RK_PT_U16, &mFontGroup, this);
    list.add("mFontSize", RK_PT_U8, &mFontSize, this);
    list.add("TexSizeMax", RK_PT_U32, &TexSizeMax, this);
    list.add("mStorageType", RK_PT_U8, &mStorageType, this);
    list.add("mCodeType", RK_PT_U8, &mCodeType, this);
    list.add("mFilterBloom", RK_PT_F32, &mFilterBloom, this);
    list.add("mFilterEnable", RK_PT_BOOL, &mFilterEnable, this);
    list.add("mFontQuality", RK_PT_U32, &mFontQuality, this);
    list.addEvent("generate", this, [](RkObject* o) {
        auto* g = static_cast<Generator*>(o);
        // The event does nothing for a generator that no system owns; the constructor sets mpOwner
        // on both generators.
        if (g->mpOwner)
            g->mpOwner->generate(*g);
    });
}

// ---- the system

sFont::sFont()
{
    // Fonts register from the resource loader's thread.
    mAlwaysLock = true;
    for (u32 g = 0; g < kGroups; ++g)
        mFontGroup[g].mGroupNo = u8(g);
    for (Generator& generator : mGenerator)
        generator.mpOwner = this;
    // The shader slots are looked up before group 0 is generated at the end of the constructor.
    lookUpShader();
    if (sRender* render = sRender::sInstance) {
        // Position is three floats at offset 0, so the texture coordinate starts 12 bytes in.
        const u32 words[] = {transVertexElement(0, 0, TRANS_VT_FLOAT3, TRANS_VS_POSITION, 0),
                             transVertexElement(0, 12, TRANS_VT_FLOAT2, TRANS_VS_TEXCOORD, 0), 0};
        mpDeclaration = cTrans::VertexDecl::create(render->elements(), words, 3);
    }
    // The runtime font serves group 0 from the start.
    generate(mGenerator[0]);
}

sFont::~sFont()
{
    // Both kinds of slot let their textures go before the declaration and shader are released.
    for (RuntimeTexture& slot : mRuntimeTex)
        slot.clear();
    for (ResourceTexture& slot : mResourceTex)
        slot.clear();
    if (mpDeclaration)
        mpDeclaration->release();
    if (mpShader && sResource::sInstance)
        sResource::sInstance->release(mpShader);
}

void sFont::lookUpShader()
{
    if (sResource* resources = sResource::sInstance) {
        // A data tree without the font shader (tools, tests) draws no text rather than stopping.
        mpShader = static_cast<rShader*>(resources->getResourceIfPresent(&rShader::sClassInfo, kShaderPath));
        if (!mpShader)
            std::fprintf(stderr, "sFont: the font shader %s is not there; text is not drawn.\n", kShaderPath);
    }
    if (sShader* shaders = sShader::sInstance) {
        mTechniqueSlot = shaders->findTechnique("tLwFont");
        mColorSlot = shaders->findParameter("gLwFontColor", ShaderParamType::Float4, 1);
        mRevColorSlot = shaders->findParameter("gLwFontRevColor", ShaderParamType::Float4, 1);
        mSamplerSlot = shaders->findParameter("LwFontBaseSampler", ShaderParamType::Sampler, 1);
        // The sampler state is written only when the parameter was found (a non-negative slot).
        if (mSamplerSlot >= 0)
            shaders->samplerState(shaders->parameter(u32(mSamplerSlot)).mSamplerState) = ShaderSamplerState::make(
                RdTextureAddress::Clamp, RdTextureFilter::Linear, RdTextureFilter::Linear, RdTextureFilter::None);
    }
}

const sFont::TextureBase& sFont::slot(u32 index) const
{
    if (index < kResourceSlots)
        return mResourceTex[index];
    // Indices past the last runtime slot wrap around: index 35 gives runtime slot (35 - 16) % 16 =
    // 3.
    return mRuntimeTex[(index - kResourceSlots) % kRuntimeSlots];
}

sFont::TextureBase& sFont::slotAt(u32 index) { return const_cast<TextureBase&>(slot(index)); }

bool sFont::registerFont(rFont& font)
{
    // Registrations from two threads must not pick the same free slots.
    Lock lock(*this);
    const u32 entries = font.entryCount();
    std::vector<u32> free;
    // Only as many free slots as there are entries are collected, and none are filled unless all
    // are found. With 3 entries and 2 free slots, nothing changes.
    for (u32 s = 0; s < kResourceSlots && free.size() < entries; ++s)
        if (mResourceTex[s].empty())
            free.push_back(s);
    if (free.size() < entries)
        return false;
    for (u32 i = 0; i < entries; ++i) {
        const FontEntry& entry = font.entry(i);
        // Unconfigured groups follow the first font registered.
        for (FontGroup& group : mFontGroup) {
            u8 width, height, codeType;
            group.read(&width, &height, &codeType);
            // A group counts as unconfigured while its width and height are 0. The first entry
            // configures it, so every such group takes the first entry's cell size.
            if (width == 0 && height == 0)
                group.publish(clampU8(entry.cellWidth), clampU8(entry.cellHeight), entry.codeType);
        }
        mResourceTex[free[i]].fill(font, i, entry, font.texture(i));
    }
    return true;
}

void sFont::unregisterFont(rFont& font)
{
    Lock lock(*this);
    for (ResourceTexture& slot : mResourceTex)
        if (slot.mpFont == &font)
            slot.clear();
}

void sFont::clearGroup(u32 group)
{
    if (group >= kGroups)
        return;
    Lock lock(*this);
    // Group 2 gives bit 0x0004.
    const u16 bit = u16(1u << group);
    for (RuntimeTexture& slot : mRuntimeTex) {
        const u16 flag = slot.groupFlag();
        if (!(flag & bit))
            continue;
        // A slot serving only this group is emptied; a slot with flag 0x0005 loses group 0 and
        // keeps serving 0x0004.
        if (flag == bit)
            slot.clear();
        else
            slot.publish(u16(flag & ~bit));
    }
    // The zeroed metrics make the group unconfigured again, so the next registered font sets them.
    mFontGroup[group].publish(0, 0, 0);
}

void sFont::addProperties(RkPropertyList& list)
{
    cSystem::addProperties(list);
    list.addGroup("FontGroup");
    list.addArray("mFontGroup", RK_PT_CLASS, 0, this, mFontGroup, kGroups);
    list.addGroupEnd();
    list.addGroup("ResourceTexture");
    list.addArray("mResourceTex", RK_PT_CLASS, 0, this, mResourceTex, kResourceSlots);
    list.addGroupEnd();
    list.addGroup("RuntimeTexture");
    list.addArray("mRuntimeTex", RK_PT_CLASS, 0, this, mRuntimeTex, kRuntimeSlots);
    list.addGroupEnd();
}
