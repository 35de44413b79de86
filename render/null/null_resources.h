/*
 * Memory-only device objects for the null backend. Each class forwards its constructor arguments
 * unchanged to its Rd base class, passing `counts` through, and adds no state of its own. The
 * buffer, texture and surface classes also re-export the base's allocate with public access.
 */
#pragma once
// Memory-only device objects.
#include "render/device/resources.h"

class NullBuffer final : public RdBuffer {
public:
    NullBuffer(RdResourceType type, u32 size, u32 usage, RdPool pool, RdFormat indexFormat, RdResourceCounts* counts)
        : RdBuffer(type, size, usage, pool, indexFormat, counts)
    {
    }
    using RdBuffer::allocate;
};

class NullTexture final : public RdTexture {
public:
    // The trailing true passed to the base is fixed for every null texture, as it is for every
    // null surface.
    NullTexture(RdResourceType type, u32 width, u32 height, u32 depth, u32 levels, u32 usage, RdFormat format,
                RdPool pool, RdResourceCounts* counts)
        : RdTexture(type, width, height, depth, levels, usage, format, pool, counts, true)
    {
    }
    using RdTexture::allocate;
};

class NullSurface final : public RdSurface {
public:
    NullSurface(u32 width, u32 height, RdFormat format, u32 samples, u32 quality, u32 usage, RdResourceCounts* counts)
        : RdSurface(width, height, format, samples, quality, usage, counts, true)
    {
    }
    using RdSurface::allocate;
};

class NullVertexDeclaration final : public RdVertexDeclaration {
public:
    NullVertexDeclaration(std::vector<RdVertexElement> elements, RdResourceCounts* counts)
        : RdVertexDeclaration(std::move(elements), counts)
    {
    }
};

class NullShader final : public RdShader {
public:
    NullShader(RdShaderStage stage, std::string source, RdResourceCounts* counts)
        : RdShader(stage, std::move(source), counts)
    {
    }
};

class NullQuery final : public RdQuery {
public:
    // The query type is fixed to Event, and the constructor takes no type from the caller.
    explicit NullQuery(RdResourceCounts* counts) : RdQuery(RdQueryType::Event, counts) {}
};
