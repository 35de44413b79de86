#include "model/model_two_light.h"

#include "foundation/property.h"

RK_REGISTER_CLASS(uModel2Light, uModel)

void uModel2Light::move()
{
    uModel::move();
    // After the materials exist (the first move builds them).
    setLightMapBlendRate(mBlendRate);
}

void uModel2Light::addProperties(RkPropertyList& list)
{
    uModel::addProperties(list);
    list.addGroup("LightMap Animation");
    list.add("mBlendRate", RK_PT_F32, &mBlendRate, this);
    list.addGroupEnd();
}
