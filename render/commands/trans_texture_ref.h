#pragma once
// A texture a draw samples, whoever made it: an element of the render system (render targets,
// textures the program fills) or the device texture of a loaded texture resource. At most one
// of the two is set; neither means "no texture".
#include "render/commands/trans_texture.h"

struct TransTextureRef {
    cTrans::TextureBase* element = nullptr;
    RdTexture* device = nullptr;

    explicit operator bool() const { return element || device; }
    bool operator==(const TransTextureRef&) const = default;

    // Binds it to a sampler slot of the recorder's current state block.
    void bind(cTrans& trans, u32 slot) const
    {
        if (element)
            trans.setSampler(slot, element);
        else
            trans.setSampler(slot, device);
    }
    // Keeps an element alive until the frame recorded into `buffer` has been replayed (device
    // textures of resources are kept by the texture host).
    void markUsed(u32 buffer) const
    {
        if (element)
            element->markUsed(buffer);
    }
};
