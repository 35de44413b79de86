#pragma once
// Values passed to and from the graphics device. Numeric values follow Direct3D 9 where the
// content stores them (state words, blend factors, compare functions, filters, vertex types).
#include "foundation/types.h"
#include "render/device/pixel_format.h"

enum class RdResourceType : u8 {
    Surface, Texture, CubeTexture, VolumeTexture, VertexBuffer, IndexBuffer, VertexDeclaration, Shader, Query
};

enum class RdPool : u8 { Default, Managed, SystemMemory };

enum : u32 {
    RD_USAGE_RENDER_TARGET = 0x1,
    RD_USAGE_DEPTH_STENCIL = 0x2,
    RD_USAGE_WRITE_ONLY = 0x8,
    RD_USAGE_DYNAMIC = 0x200,
    // Questions for checkDeviceFormat only.
    RD_USAGE_QUERY_FILTER = 0x20000,
    RD_USAGE_QUERY_BLENDING = 0x80000,       // post-pixel-shader blending
    RD_USAGE_QUERY_VERTEX_TEXTURE = 0x100000,
};

enum : u32 {
    RD_LOCK_READ_ONLY = 0x10,
    RD_LOCK_NO_SYSLOCK = 0x800,
    RD_LOCK_NO_OVERWRITE = 0x1000,
    RD_LOCK_DISCARD = 0x2000,
};

enum class RdCubeFace : u8 { PositiveX, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };

enum class RdPrimitive : u8 { PointList = 1, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };

enum : u32 { RD_CLEAR_TARGET = 1, RD_CLEAR_DEPTH = 2, RD_CLEAR_STENCIL = 4 };

enum class RdCompare : u8 { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class RdCull : u8 { None = 1, Clockwise, CounterClockwise };
enum class RdFill : u8 { Point = 1, Wireframe, Solid };
enum class RdBlend : u8 {
    Zero = 1, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha,
    DestColor, InvDestColor, SrcAlphaSat, BothSrcAlpha, BothInvSrcAlpha, BlendFactor, InvBlendFactor
};
enum class RdBlendOp : u8 { Add = 1, Subtract, RevSubtract, Min, Max };
enum class RdStencilOp : u8 { Keep = 1, Zero, Replace, IncrSat, DecrSat, Invert, Incr, Decr };

enum : u32 {
    RD_COLOR_WRITE_RED = 1, RD_COLOR_WRITE_GREEN = 2, RD_COLOR_WRITE_BLUE = 4, RD_COLOR_WRITE_ALPHA = 8,
    RD_COLOR_WRITE_ALL = 15,
};

// Device render states. Values are Direct3D 9 numbers (RdCompare, RdBlend, ...); booleans are 0/1;
// colours are 0xAARRGGBB; depth biases are float bits.
enum class RdRenderState : u8 {
    ZEnable,
    ZWriteEnable,
    ZFunc,
    AlphaTestEnable,
    AlphaFunc,
    AlphaRef,           // 0..255
    CullMode,
    FillMode,
    ColorWriteEnable,   // render target 0; the others follow
    ColorWriteEnable1,
    ColorWriteEnable2,
    ColorWriteEnable3,
    ScissorTestEnable,
    PointSpriteEnable,
    PointSize,          // float bits
    MultisampleAntialias,
    AlphaBlendEnable,
    SrcBlend,
    DestBlend,
    BlendOp,
    SeparateAlphaBlendEnable,
    SrcBlendAlpha,
    DestBlendAlpha,
    BlendOpAlpha,
    BlendFactor,
    ClipPlaneEnable,    // bit i enables plane i (0..5)
    StencilEnable,
    StencilFunc,
    StencilRef,
    StencilMask,
    StencilWriteMask,
    StencilFail,
    StencilZFail,
    StencilPass,
    DepthBias,          // float bits, in units of the depth range
    SlopeScaleDepthBias,
    SrgbWriteEnable,
    Count
};

// The value every render state has after device creation and reset.
u32 rdDefaultRenderState(RdRenderState state);

enum class RdTextureAddress : u8 { Wrap = 1, Mirror, Clamp, Border, MirrorOnce };
enum class RdTextureFilter : u8 { None = 0, Point, Linear, Anisotropic };

enum class RdSamplerState : u8 {
    AddressU,
    AddressV,
    AddressW,
    BorderColor,   // 0xAARRGGBB
    MagFilter,
    MinFilter,
    MipFilter,
    MipLodBias,    // float bits
    MaxMipLevel,   // the most detailed level used
    MaxAnisotropy,
    SrgbTexture,
    Count
};
u32 rdDefaultSamplerState(RdSamplerState state);

// Sampler stages: 16 for pixel shaders, then 4 for vertex shaders.
enum : u32 {
    RD_PIXEL_SAMPLERS = 16,
    RD_VERTEX_SAMPLERS = 4,
    RD_VERTEX_SAMPLER_BASE = RD_PIXEL_SAMPLERS,
    RD_SAMPLER_STAGES = RD_PIXEL_SAMPLERS + RD_VERTEX_SAMPLERS,
};

// Constant registers.
enum : u32 {
    RD_VS_FLOAT_REGISTERS = 256,
    RD_PS_FLOAT_REGISTERS = 224,
    RD_INT_REGISTERS = 16,
    RD_BOOL_REGISTERS = 16,
    RD_STREAMS = 8,
    RD_RENDER_TARGETS = 4,
    RD_CLIP_PLANES = 6,
};

enum class RdDeclType : u8 {
    Float1 = 0, Float2, Float3, Float4, Color, UByte4, Short2, Short4, UByte4N, Short2N, Short4N,
    UShort2N, UShort4N, UDec3, Dec3N, Float16x2, Float16x4
};
enum class RdDeclUsage : u8 {
    Position = 0, BlendWeight, BlendIndices, Normal, PSize, TexCoord, Tangent, Binormal,
    TessFactor, PositionT, Color, Fog, Depth, Sample
};

struct RdVertexElement {
    u16 stream;
    u16 offset;
    RdDeclType type;
    RdDeclUsage usage;
    u8 usageIndex;
};

// The shader input location of a vertex element; -1 when the usage has none. Shaders declare
// their inputs with these locations.
int rdAttributeLocation(RdDeclUsage usage, u32 usageIndex);
// Bytes one element of the type occupies; 0 for a type the device does not accept.
u32 rdDeclTypeSize(RdDeclType type);

struct RdRect {
    s32 left, top, right, bottom;
    s32 width() const { return right - left; }
    s32 height() const { return bottom - top; }
    // The part inside `other` (empty or inverted when they do not overlap).
    RdRect intersected(const RdRect& other) const
    {
        return {left > other.left ? left : other.left, top > other.top ? top : other.top,
                right < other.right ? right : other.right, bottom < other.bottom ? bottom : other.bottom};
    }
};

struct RdViewport {
    u32 x, y, width, height;
    f32 minZ, maxZ;
};

struct RdDisplayMode {
    u32 width, height;
    u32 refreshRate; // Hz, 0 when unknown
    RdFormat format;
};

struct RdAdapterIdentifier {
    char description[512];
    char driver[512];
    char vendor[128];
};

struct RdCaps {
    u32 vertexShaderVersion = 0; // major in the high byte, minor in the low byte
    u32 pixelShaderVersion = 0;
    bool pureDevice = false;
    bool fullScreenGamma = false;
    bool texturePow2 = false;    // every texture needs power-of-two sizes
    u32 maxTextureSize = 0;
    u32 maxVolumeExtent = 0;
    u32 maxAnisotropy = 1;
    u64 textureMemory = 0;       // bytes available for textures
};

struct RdPresentParams {
    u32 backBufferWidth = 0;
    u32 backBufferHeight = 0;
    RdFormat backBufferFormat = RdFormat::A8R8G8B8;
    u32 backBufferCount = 1;
    bool windowed = true;
    u32 refreshRate = 0;
    bool vsync = false;
};

struct RdGammaRamp {
    u16 red[256], green[256], blue[256];
};
// The identity ramp: entry i = i * 257.
RdGammaRamp rdIdentityGammaRamp();

struct RdLockedRect {
    s32 pitch;
    void* bits;
};

struct RdLockedBox {
    s32 rowPitch;
    s32 slicePitch;
    void* bits;
};

enum class RdQueryType : u8 { Event };

enum class RdStretchFilter : u8 { Point = 1, Linear = 2 };
