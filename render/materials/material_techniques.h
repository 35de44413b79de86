#pragma once
// What materials ask of the shader system's technique table: technique slots by name, and the
// switches that give a technique's variation numbers their meaning. The shader system installs
// it at start; without one, materials keep the slots and variations they are given.
//
// A technique's variation is the sum of value(i) * stride(i) over its switches, where stride(0)
// is 1 and stride(i) = stride(i - 1) * valueCount(i - 1).
#include "foundation/types.h"

class MaterialTechniques {
public:
    virtual ~MaterialTechniques() = default;

    // The slot of the technique of that name (one is taken when the name is new); -1 when there
    // is none to be had.
    virtual s32 findTechnique(const char* name) = 0;
    // The name of a slot's technique; "" for -1 or a slot nobody took.
    virtual const char* techniqueName(s32 slot) const = 0;
    virtual u32 switchCount(s32 slot) const = 0;
    virtual u32 switchValueCount(s32 slot, u32 index) const = 0;
    // Null for a value outside the switch.
    virtual const char* switchValueName(s32 slot, u32 index, u32 value) const = 0;

    static MaterialTechniques* current();
    static void install(MaterialTechniques* techniques);
};
