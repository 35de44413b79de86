#pragma once
// A filter's texture published read-only for the tools (never saved).
#include "filter/filter_texture.h"
#include "foundation/property.h"

template <class T, FilterTexture T::*Member>
RkProperty* filterAddTextureView(RkPropertyList& list, const char* name, T* owner)
{
    return list.addAccessor(
        name, RK_PT_CLASSREF, RK_PA_READONLY | RK_PA_NOSAVE, owner,
        [](RkObject* o, void* out) { *static_cast<RkObject**>(out) = (static_cast<T*>(o)->*Member).texture(); },
        nullptr);
}
