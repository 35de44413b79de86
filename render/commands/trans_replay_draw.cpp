// Draw records: viewport, geometry, state words, shaders and their parameter bindings, each sent
// only when it differs from what the device holds.
#include <algorithm>
#include <cstring>

#include "render/commands/trans_buffers.h"
#include "render/commands/trans_replay.h"
#include "render/commands/trans_technique.h"
#include "render/commands/trans_texture.h"

namespace {

// Compares field by field with float equality, so the viewport cache skips the device call only on
// an exact match.
bool sameViewport(const RdViewport& a, const RdViewport& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.minZ == b.minZ &&
           a.maxZ == b.maxZ;
}

} // namespace

void TransReplay::draw(const TransDrawRecord& record)
{
    // A draw is skipped when there is no usable target, when its pass is disabled, or when either
    // shader is missing; the pass index is mPass's offset in mCounters. A skipped draw sends
    // nothing, not even state.
    if (!mColor || !(mPassEnabled >> (mPass - mCounters) & 1) || !record.vertexShader || !record.pixelShader)
        return;
    RdViewport viewport = record.viewport;
    // The origin halves rounding down and the size rounding up: 10, 6, 41, 21 becomes 5, 3, 21,
    // 11.
    if (mHalfSize) {
        viewport.x /= 2;
        viewport.y /= 2;
        viewport.width = (viewport.width + 1) / 2;
        viewport.height = (viewport.height + 1) / 2;
    }
    // A viewport outside the target, or empty after clipping, skips the draw before any scene is
    // opened.
    if (!setViewport(viewport))
        return;
    ensureScene();
    // The geometry pointer is used without a null check, so every draw record must carry one.
    setGeometry(*record.geometry);
    setDrawState(record.drawState);
    setBlend(record.blend);
    // When a shader has no device shader, the draw is skipped; the states already sent stay cached
    // and still match the device.
    if (!setShaders(*record.vertexShader, *record.pixelShader))
        return;
    // The values hold the vertex bindings first, then the pixel ones, so the pixel values start
    // after the vertex shader's binding count.
    const TransParamValue* values = record.params();
    bind(*record.vertexShader, values);
    bind(*record.pixelShader, values + record.vertexShader->bindings.size());

    const TransDrawArguments& a = record.arguments;
    // A callback draw runs with the target, viewport, geometry, states, shaders and parameters
    // already sent. Afterwards everything except the target and the scene is forgotten, and it
    // counts as a mesh with no polygons.
    if (record.kind == TRANS_DRAW_CALLBACK) {
        a.callback.function(mDevice, a.callback.arg);
        // The function draws as it likes; what it changed is unknown.
        mRenderKnown = 0;
        mSamplersKnown = mTexturesKnown = 0;
        mClipKnown = 0;
        forgetPipeline();
        ++mPass->mesh;
        return;
    }
    if (record.kind == TRANS_DRAW_INDEXED) {
        rdCheck(mDevice.drawIndexedPrimitive(RdPrimitive(a.primitive), a.indexed.baseVertex, a.indexed.minIndex,
                                             a.indexed.vertexCount, a.indexed.startIndex, a.indexed.primitiveCount),
                "drawIndexedPrimitive()");
        // Polygons count primitives as the record gives them.
        mPass->polygon += a.indexed.primitiveCount;
    } else {
        rdCheck(mDevice.drawPrimitive(RdPrimitive(a.primitive), a.plain.startVertex, a.plain.primitiveCount),
                "drawPrimitive()");
        mPass->polygon += a.plain.primitiveCount;
    }
    ++mPass->mesh;
}

bool TransReplay::setViewport(RdViewport viewport)
{
    // Kept inside the target: a viewport the device refuses would stop the program.
    u32 width = mColor->width(), height = mColor->height();
    // An origin at or past the target's edge rejects the viewport; otherwise the size is clipped
    // to the space left, so x 50 with width 40 on a 64-wide target gives width 14.
    if (viewport.x >= width || viewport.y >= height)
        return false;
    viewport.width = std::min(viewport.width, width - viewport.x);
    viewport.height = std::min(viewport.height, height - viewport.y);
    // Depth is forced into 0 to 1 with maxZ no smaller than minZ; for example 0.5 and 0.2 become
    // 0.5 and 0.5.
    viewport.minZ = std::clamp(viewport.minZ, 0.0f, 1.0f);
    viewport.maxZ = std::clamp(viewport.maxZ, viewport.minZ, 1.0f);
    if (viewport.width == 0 || viewport.height == 0)
        return false;
    // The clipped viewport is what gets compared and cached, so two records that clip to the same
    // viewport send it once.
    if (mViewportKnown && sameViewport(viewport, mViewport))
        return true;
    rdCheck(mDevice.setViewport(viewport), "setViewport()");
    mViewport = viewport;
    mViewportKnown = true;
    return true;
}

void TransReplay::setRenderState(RdRenderState state, u32 value)
{
    u32 index = u32(state);
    // One known bit per state in a 64-bit mask; a value is sent when its bit is clear or it
    // differs from the last one sent.
    if ((mRenderKnown >> index & 1) && mRenderStates[index] == value)
        return;
    rdCheck(mDevice.setRenderState(state, value), "setRenderState()");
    mRenderStates[index] = value;
    mRenderKnown |= u64(1) << index;
}

void TransReplay::setDrawState(u32 word)
{
    // The word is rewritten before the comparison, so the cached word is the one the device holds,
    // and leaving depth-only makes the next word differ and be expanded again.
    if (mDepthOnly)
        word = transDepthOnly(word);
    if (mDrawKnown && mDrawWord == word)
        return;
    // A changed word is expanded into its render states, each filtered again by setRenderState, so
    // only differing states reach the device; drawState counts changed words, not device calls.
    TransStateValue states[kTransDrawStates];
    transDrawStates(word, states);
    for (const TransStateValue& s : states)
        setRenderState(s.state, s.value);
    mDrawWord = word;
    mDrawKnown = true;
    ++mPass->drawState;
}

void TransReplay::setBlend(u32 word)
{
    // Like setDrawState; a raw render-state record clears mBlendKnown so the next word is expanded
    // again.
    if (mBlendKnown && mBlendWord == word)
        return;
    TransStateValue states[kTransBlendStates];
    transBlendStates(word, states);
    for (const TransStateValue& s : states)
        setRenderState(s.state, s.value);
    mBlendWord = word;
    mBlendKnown = true;
    ++mPass->blendState;
}

void TransReplay::setClipPlane(u32 index, const f32 plane[4])
{
    if (index >= RD_CLIP_PLANES)
        return;
    // The four floats are compared byte by byte with the last plane sent for this index.
    if ((mClipKnown >> index & 1) && std::memcmp(mClipPlanes[index], plane, sizeof mClipPlanes[index]) == 0)
        return;
    rdCheck(mDevice.setClipPlane(index, plane), "setClipPlane()");
    std::memcpy(mClipPlanes[index], plane, sizeof mClipPlanes[index]);
    mClipKnown |= 1u << index;
}

void TransReplay::setGeometry(const TransGeometryRecord& g)
{
    // Geometry is cached by record address, which begin and forgetPipeline clear because frame
    // memory is reused; the same record twice in a row sends nothing.
    if (mGeometry == &g)
        return;
    mGeometry = &g;
    // Clip-plane enable follows the geometry, but only plane 0 is set, and only when enabled; a
    // disabled record leaves the cached plane as it is.
    setRenderState(RdRenderState::ClipPlaneEnable, g.clipPlane ? 1 : 0);
    if (g.clipPlane)
        setClipPlane(0, g.plane);

    auto* indices = static_cast<cTrans::IndexBuffer*>(g.indices);
    RdBuffer* indexBuffer = indices ? indices->deviceBuffer() : nullptr;
    // While the input is unknown, every piece is sent even when it equals the cached value, null
    // buffers included; after that each piece is compared on its own.
    if (!mInputKnown || indexBuffer != mIndices) {
        rdCheck(mDevice.setIndices(indexBuffer), "setIndices()");
        mIndices = indexBuffer;
    }
    auto* declaration = static_cast<cTrans::VertexDecl*>(g.declaration);
    RdVertexDeclaration* deviceDeclaration = declaration ? declaration->deviceDeclaration() : nullptr;
    if (!mInputKnown || deviceDeclaration != mDeclaration) {
        rdCheck(mDevice.setVertexDeclaration(deviceDeclaration), "setVertexDeclaration()");
        mDeclaration = deviceDeclaration;
    }
    for (u32 i = 0; i < TRANS_STREAMS; ++i) {
        auto* buffer = static_cast<cTrans::VertexBuffer*>(g.streams[i].buffer);
        StreamState s{buffer ? buffer->deviceBuffer() : nullptr, g.streams[i].offset, g.streams[i].stride};
        StreamState& known = mStreams[i];
        if (mInputKnown && s.buffer == known.buffer && s.offset == known.offset && s.stride == known.stride)
            continue;
        rdCheck(mDevice.setStreamSource(i, s.buffer, s.offset, s.stride), "setStreamSource()");
        known = s;
    }
    mInputKnown = true;
}

bool TransReplay::setShaders(const TransShader& vertex, const TransShader& pixel)
{
    // Shaders are cached by TransShader address. If the pixel shader has no device shader after
    // the vertex shader changed, the vertex shader stays bound and cached.
    if (mVertexShader != &vertex) {
        RdShader* shader = vertex.deviceShader(mDevice);
        if (!shader)
            return false;
        rdCheck(mDevice.setVertexShader(shader), "setVertexShader()");
        mVertexShader = &vertex;
        ++mPass->vertexShader;
    }
    if (mPixelShader != &pixel) {
        RdShader* shader = pixel.deviceShader(mDevice);
        if (!shader)
            return false;
        rdCheck(mDevice.setPixelShader(shader), "setPixelShader()");
        mPixelShader = &pixel;
        ++mPass->pixelShader;
    }
    return true;
}

// ---- parameter bindings

void TransReplay::bind(const TransShader& shader, const TransParamValue* values)
{
    bool vertex = shader.stage == RdShaderStage::Vertex;
    u32 i = 0;
    // Bindings are stored group by group in group order, each group's size taken from the shader's
    // count word; i walks bindings and values together.
    for (u32 group = 0; group < TRANS_BIND_GROUPS; ++group) {
        u32 n = transBindingCount(shader.countWord, group);
        for (u32 k = 0; k < n; ++k, ++i) {
            const TransBinding& b = shader.bindings[i];
            const TransParamValue& v = values[i];
            switch (group) {
            case TRANS_BIND_SAMPLER:
                bindSampler(vertex, b.reg, b.extra, v.data);
                break;
            case TRANS_BIND_BOOL:
                // Only the low bit of the value word counts.
                sendBool(vertex, b.reg, v.word & 1);
                break;
            case TRANS_BIND_INT:
                // Null data leaves the registers as they are.
                if (v.data)
                    sendInts(vertex, b.reg, static_cast<const s32*>(v.data), b.extra);
                break;
            case TRANS_BIND_FLOAT:
                // A single float binding fills one four-float register; an array fills b.extra
                // registers.
                if (v.data)
                    sendFloats(vertex, b.reg, static_cast<const f32*>(v.data), 1);
                break;
            case TRANS_BIND_FLOAT_ARRAY:
                if (v.data)
                    sendFloats(vertex, b.reg, static_cast<const f32*>(v.data), b.extra);
                break;
            case TRANS_BIND_FLOAT_VARIABLE:
                // The array's count is capped by b.extra, so 10 vectors with room for 8 sends 8; a
                // count of zero sends nothing.
                if (auto* array = static_cast<const TransFloatArray*>(v.data); array && array->count)
                    sendFloats(vertex, b.reg, array->vectors(), std::min<u32>(array->count, b.extra));
                break;
            }
        }
    }
}

void TransReplay::sendFloats(bool vertex, u32 reg, const f32* data, u32 count)
{
    // Registers remember the address each was loaded from, not their values: register reg plus r
    // matches when it last came from data plus 4r. The range is skipped only when every register
    // matches; otherwise the whole range is sent.
    const void** known = vertex ? mVertexFloat : mPixelFloat;
    u32 limit = vertex ? RD_VS_FLOAT_REGISTERS : RD_PS_FLOAT_REGISTERS;
    if (reg >= limit)
        return;
    // A start past the limit sends nothing; otherwise the count is clipped to the registers left,
    // so two registers before the limit with count 4 sends 2.
    count = std::min(count, limit - reg);
    bool same = true;
    for (u32 r = 0; r < count && same; ++r)
        same = known[reg + r] == data + r * 4;
    if (same)
        return;
    if (vertex) {
        rdCheck(mDevice.setVertexShaderConstantF(reg, data, count), "setVertexShaderConstantF()");
        ++mPass->vertexConstant;
    } else {
        rdCheck(mDevice.setPixelShaderConstantF(reg, data, count), "setPixelShaderConstantF()");
        ++mPass->pixelConstant;
    }
    for (u32 r = 0; r < count; ++r)
        known[reg + r] = data + r * 4;
}

void TransReplay::sendInts(bool vertex, u32 reg, const s32* data, u32 count)
{
    const void** known = vertex ? mVertexInt : mPixelInt;
    if (reg >= RD_INT_REGISTERS)
        return;
    count = std::min(count, RD_INT_REGISTERS - reg);
    bool same = true;
    // Integer registers are tracked by address in the same way, at four ints per register.
    for (u32 r = 0; r < count && same; ++r)
        same = known[reg + r] == data + r * 4;
    if (same)
        return;
    if (vertex)
        rdCheck(mDevice.setVertexShaderConstantI(reg, data, count), "setVertexShaderConstantI()");
    else
        rdCheck(mDevice.setPixelShaderConstantI(reg, data, count), "setPixelShaderConstantI()");
    ++(vertex ? mPass->vertexConstant : mPass->pixelConstant);
    for (u32 r = 0; r < count; ++r)
        known[reg + r] = data + r * 4;
}

void TransReplay::sendBool(bool vertex, u32 reg, u32 value)
{
    if (reg >= RD_BOOL_REGISTERS)
        return;
    u32* known = vertex ? mVertexBool : mPixelBool;
    // Vertex booleans use bits 0 to 15 of mBoolsKnown and pixel ones bits 16 to 31; unlike float
    // and int registers, they are compared by value.
    u32 bit = 1u << (reg + (vertex ? 0 : 16));
    if ((mBoolsKnown & bit) && known[reg] == value)
        return;
    s32 v = s32(value);
    if (vertex)
        rdCheck(mDevice.setVertexShaderConstantB(reg, &v, 1), "setVertexShaderConstantB()");
    else
        rdCheck(mDevice.setPixelShaderConstantB(reg, &v, 1), "setPixelShaderConstantB()");
    ++(vertex ? mPass->vertexConstant : mPass->pixelConstant);
    known[reg] = value;
    mBoolsKnown |= bit;
}

void TransReplay::setTexture(u32 stage, RdTexture* texture)
{
    // A stage with the same texture known sends nothing, so bindTarget's unbinding reaches the
    // device only when a stage holds a texture or is unknown.
    if ((mTexturesKnown >> stage & 1) && mTextures[stage] == texture)
        return;
    rdCheck(mDevice.setTexture(stage, texture), "setTexture()");
    mTextures[stage] = texture;
    mTexturesKnown |= 1u << stage;
}

void TransReplay::bindSampler(bool vertex, u32 reg, u32 slot, const void* texture)
{
    // Vertex samplers follow RD_VERTEX_SAMPLER_BASE in the shared stage numbering; a stage past
    // RD_SAMPLER_STAGES is ignored.
    u32 stage = vertex ? RD_VERTEX_SAMPLER_BASE + reg : reg;
    if (stage >= RD_SAMPLER_STAGES)
        return;
    // Device textures are bound as they are; other non-null values give the device texture of the
    // frame's copy index, and null unbinds the stage.
    if (transIsDeviceTexture(texture)) {
        setTexture(stage, transDeviceTexture(texture));
    } else {
        auto* element = static_cast<cTrans::TextureBase*>(const_cast<void*>(texture));
        setTexture(stage, element ? element->deviceTexture(mTargets.copyIndex) : nullptr);
    }
    // A slot past the table, or any slot with no table, leaves the sampler states alone; the
    // texture is bound either way.
    if (slot >= mSamplerCount)
        return;
    u32 values[u32(RdSamplerState::Count)];
    mSamplerTable[slot].deviceValues(values);
    // Once the stage is known, each state is compared on its own; an unknown stage has every state
    // sent. samplerState counts device calls here, unlike drawState.
    for (u32 s = 0; s < u32(RdSamplerState::Count); ++s) {
        if ((mSamplersKnown >> stage & 1) && mSamplerValues[stage][s] == values[s])
            continue;
        rdCheck(mDevice.setSamplerState(stage, RdSamplerState(s), values[s]), "setSamplerState()");
        mSamplerValues[stage][s] = values[s];
        ++mPass->samplerState;
    }
    mSamplersKnown |= 1u << stage;
}
