/*
 * Keeps two fixed arrays of registered lights and shadow lights, each entry carrying its owner and
 * its own index, so removal moves the last entry into the hole without a search. Registration,
 * removal and clearing take the system lock; select only hands the arrays and counts to
 * rkSelectLights. apply takes the scene and camera from the recorder and the limits from the
 * shader system, then writes the choice through cached parameter slots. The destructor and cleanup
 * null every entry's mpSystem, so lights that outlive the system skip removal.
 */
#include "model/light_system.h"

#include "foundation/property.h"
#include "model/light_unit.h"
#include "model/shadow_light.h"
#include "render/commands/trans.h"
#include "render/commands/trans_words.h"
#include "render/shader_system.h"

RK_REGISTER_CLASS(sLight, cSystem)

template <class T> bool sLight::addEntry(T** list, u32& count, u32 capacity, T* entry)
{
    // Rejects null, a light already owned by any system (this one included) and a full list; with
    // count 1024 and capacity 1024 it returns false and leaves the entry unregistered.
    if (!entry || entry->mpSystem || count >= capacity)
        return false;
    entry->mpSystem = this;
    // mIndex is what removeEntry uses to find the slot.
    entry->mIndex = count;
    list[count++] = entry;
    return true;
}

template <class T> bool sLight::removeEntry(T** list, u32& count, T* entry)
{
    // Only an entry owned by this system whose recorded slot still points back at it is removed.
    if (!entry || entry->mpSystem != this || entry->mIndex >= count || list[entry->mIndex] != entry)
        return false;
    const u32 hole = entry->mIndex;
    // The pre-decrement makes count the last index: with count 3 and hole 0, list[0] takes
    // list[2], which learns index 0; when the hole is the last slot, the entry moves onto itself
    // and the next steps null it.
    list[hole] = list[--count];
    list[hole]->mIndex = hole;
    list[count] = nullptr;
    entry->mpSystem = nullptr;
    return true;
}

template <class T> void sLight::clearEntries(T** list, u32& count)
{
    // Only back pointers and slots are cleared; the units themselves stay alive.
    for (u32 i = 0; i < count; ++i) {
        list[i]->mpSystem = nullptr;
        list[i] = nullptr;
    }
    count = 0;
}

sLight::sLight() = default;

sLight::~sLight()
{
    Lock lock(*this);
    clearEntries(mpLight, mLightNum);
    clearEntries(mpShadowLight, mShadowLightNum);
}

bool sLight::addLight(uLight* light)
{
    Lock lock(*this);
    return addEntry(mpLight, mLightNum, kMaxLights, light);
}

bool sLight::removeLight(uLight* light)
{
    Lock lock(*this);
    return removeEntry(mpLight, mLightNum, light);
}

bool sLight::addShadowLight(uShadowLight* light)
{
    Lock lock(*this);
    return addEntry(mpShadowLight, mShadowLightNum, kMaxShadowLights, light);
}

bool sLight::removeShadowLight(uShadowLight* light)
{
    Lock lock(*this);
    return removeEntry(mpShadowLight, mShadowLightNum, light);
}

void sLight::cleanup()
{
    Lock lock(*this);
    clearEntries(mpLight, mLightNum);
    clearEntries(mpShadowLight, mShadowLightNum);
}

LightLists sLight::lists() const { return {mpLight, mLightNum, mpShadowLight, mShadowLightNum}; }

void sLight::select(const LightTarget& target, const LightView& view, const LightLimits& limits,
                    LightSelection& out) const
{
    rkSelectLights(lists(), target, view, limits, out);
}

void sLight::apply(cTrans& trans, const LightTarget& target) const
{
    const sShader* shaders = sShader::sInstance;
    // Without a shader system there are no limits or slots, so nothing is written.
    if (!shaders)
        return;
    const LightView view = LightView::fromCamera(transKeyScene(trans.key()), trans.camera().view);
    // The limits are read from the "Lighting" setting on every call.
    const LightLimits limits{shaders->lightLimit(), shaders->simpleLightLimit()};
    LightSelection selection;
    select(target, view, limits, selection);
    // mSlots is mutable so this const method can fill its slot cache on first use.
    rkWriteLightSelection(trans, mSlots.of(*shaders, LightParameterSlots::of), selection);
}

void sLight::addProperties(RkPropertyList& list)
{
    cSystem::addProperties(list);
    list.addGroup("Light");
    // Read-only, unsaved views of both lists for the property list, sized by the current counts.
    list.addAccessorArray(
        "mpLight", RK_PT_CLASSREF, RK_PA_READONLY | RK_PA_NOSAVE | RK_PA_REFERENCE, this,
        [](RkObject* o, u32 i, void* out) { *static_cast<RkObject**>(out) = static_cast<sLight*>(o)->light(i); },
        [](RkObject* o) { return static_cast<sLight*>(o)->lightCount(); }, nullptr, nullptr);
    list.addAccessorArray(
        "mpShadowLight", RK_PT_CLASSREF, RK_PA_READONLY | RK_PA_NOSAVE | RK_PA_REFERENCE, this,
        [](RkObject* o, u32 i, void* out) { *static_cast<RkObject**>(out) = static_cast<sLight*>(o)->shadowLight(i); },
        [](RkObject* o) { return static_cast<sLight*>(o)->shadowLightCount(); }, nullptr, nullptr);
    list.addGroupEnd();
}
