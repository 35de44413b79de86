// Feeds arbitrary bytes to the model loader: a file must load or fail cleanly, and a model that
// loads must keep every promise drawing relies on (each primitive's strip inside the index and
// vertex data, its material, palette and volumes in their tables, palettes naming real joints).
#include <cstdint>
#include <cstdlib>

#include "model/model_resource.h"
#include "model/model_vertex_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rModel model;
    if (!model.loadBytes(data, size))
        return 0;
    const u32 vertices = model.vertexCount();
    for (const rModel::Palette& p : model.palettes()) {
        if (p.count > mod::kMaxPaletteJoints)
            std::abort();
        for (u32 k = 0; k < p.count; ++k)
            if (p.joints[k] >= model.joints().size())
                std::abort();
    }
    for (size_t j = 0; j < model.joints().size(); ++j) {
        const u8 parent = model.joints()[j].parent;
        if (parent != mod::kNoJoint && parent >= j)
            std::abort();
    }
    for (const rModel::Primitive& p : model.primitives()) {
        if (p.material >= model.materials().size() || p.indexCount < 3 ||
            u64(p.firstIndex) + p.indexCount > model.indices().size() ||
            u64(p.firstVolume) + p.volumeCount > model.volumes().size())
            std::abort();
        // Drawing binds a palette only for a skinned primitive whose vertices carry blend
        // influences, and only when the model has palettes; that one must exist.
        if (model.skinned() && !model.palettes().empty() &&
            mod::blendInfluences(model.materials()[p.material].format) && p.palette >= model.palettes().size())
            std::abort();
        for (u32 i = 0; i < p.indexCount; ++i)
            if (u64(p.baseVertex) + model.indices()[p.firstIndex + i] >= vertices)
                std::abort();
    }
    for (const rModel::Material& m : model.materials())
        for (s32 t : m.texture)
            if (t >= s32(model.textureNames().size()))
                std::abort();
    return 0;
}
