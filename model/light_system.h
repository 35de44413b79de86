#pragma once
// The light system: the lists of light units and shadow lights, and the choice of lights for
// each model as it draws. Lights register themselves when made and leave when deleted (a full
// list refuses the newcomer, which then lights nothing); removal moves the last entry into the
// hole. Both lists change under the system lock; the selection reads them while recording, on
// any thread, without changing them.
//
// What a model's drawing calls, after its own per-model parameters:
//   sLight::sInstance->apply(trans, {worldCenter, worldRadius, mLightGroup});
// which chooses the lights for the recorder's scene and camera with the limits of the "Lighting"
// setting and writes them as shader parameters (model/light_selection.h says how they are
// chosen, model/light_parameters.h what they become).

#include "foundation/system.h"
#include "model/light_parameters.h"
#include "model/light_selection.h"
#include "render/shader_slot_cache.h"

class cTrans;
class sShader;
class uLight;
class uShadowLight;

class sLight : public cSystem {
    QT_SYSTEM_BODY(sLight)

public:
    static constexpr u32 kMaxLights = 1024;
    static constexpr u32 kMaxShadowLights = 1024;

    sLight();
    ~sLight() override;

    // False when the list is full or the light is already registered with a light system.
    bool addLight(uLight* light);
    // False when the light is not in this system's list.
    bool removeLight(uLight* light);
    bool addShadowLight(uShadowLight* light);
    bool removeShadowLight(uShadowLight* light);

    u32 lightCount() const { return mLightNum; }
    uLight* light(u32 index) const { return index < mLightNum ? mpLight[index] : nullptr; }
    u32 shadowLightCount() const { return mShadowLightNum; }
    uShadowLight* shadowLight(u32 index) const { return index < mShadowLightNum ? mpShadowLight[index] : nullptr; }

    // Empties both lists; the lights stay, unregistered.
    void cleanup() override;

    LightLists lists() const;
    // The choice for a model, with explicit limits.
    void select(const LightTarget& target, const LightView& view, const LightLimits& limits, LightSelection& out) const;
    // The choice for a model drawn into `trans` (its scene and camera), with the limits of the
    // shader system's "Lighting" setting, written into the recorder.
    void apply(cTrans& trans, const LightTarget& target) const;

    void addProperties(RkPropertyList& list) override;

private:
    // Both lists work alike: a fixed array, a count, and the index kept in the entry.
    template <class T> bool addEntry(T** list, u32& count, u32 capacity, T* entry);
    template <class T> bool removeEntry(T** list, u32& count, T* entry);
    template <class T> static void clearEntries(T** list, u32& count);

    uLight* mpLight[kMaxLights] = {};
    u32 mLightNum = 0;
    uShadowLight* mpShadowLight[kMaxShadowLights] = {};
    u32 mShadowLightNum = 0;

    mutable ShaderSlotCache<LightParameterSlots> mSlots;
};
