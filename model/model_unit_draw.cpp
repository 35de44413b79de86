// How a model unit records its model: per-model parameters, culling, LOD levels, depth
// priorities and the drawing of each scene kind.
#include <algorithm>
#include <cstring>

#include "model/light_system.h"
#include "model/model_culling.h"
#include "model/model_draw_slots.h"
#include "model/model_material_pass.h"
#include "model/model_unit.h"
#include "model/shadow_receiving.h"
#include "render/commands/trans_buffers.h"
#include "render/materials/material_standard.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "render/trans_draw_context.h"
#include "render/trans_material_sink.h"

namespace {

// The depth-only pre-pass: depth test and writes, no colour; blending off.
constexpr u32 kDepthOnlyState = 0x241042A3;
// Bits 8 and 9 of the render info's cull level. When either is set, volumesVisible tests each
// volume as a sphere moved by its frame instead of as a box moved by the unit's position.
constexpr u32 kCullSphereBits = 3u << 8;
// The upper clamp on a depth before it becomes a priority. With the 4094 in priorityOf, a clamped
// depth keeps the depth term between 1 (depth 4093) and 4094 (depth 0).
constexpr s32 kMaxDepth = 4093;

// The scene kinds a recorder draws.
enum : u32 {
    // draw compares sceneKind() with these values for equality, so a recorder that reports a
    // combination of bits matches no case and draws nothing.
    KIND_MAIN = 1, KIND_REFLECTION = 2, KIND_SHADOW_DEPTH = 4, KIND_SHADOW_CAST = 8, KIND_FILTERED = 16,
    KIND_VELOCITY = 32, KIND_SHADOW_BLOCK = 128,
};

// A row-vector 4x4 matrix as the three registers of a 4x3 parameter (its first three columns).
void matrix43Registers(const RkMatrix44& m, f32 (&out)[12])
{
    // Register c holds column c, from m[0][c] to m[3][c], so each register dots a row vector (x,
    // y, z, 1) into one output coordinate. The fourth column is dropped, so only affine transforms
    // pass through whole.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            out[c * 4 + r] = m.m[r][c];
}

// The depth-pass filter: opaque, cut-out or blended material types only, and only when they write
// depth and their blend is 0.
bool materialDrawnInDepth(const cMaterial& m)
{
    const u8 t = m.type();
    return (t == MATERIAL_OPAQUE || t == MATERIAL_CUTOUT || t == MATERIAL_BLENDED) && m.zWrite() && m.blend() == 0;
}

} // namespace

// One draw of a unit into one recorder.
struct ModelDrawFrame {
    // References into the unit, model and recorder. A frame lives for one draw call, so all of
    // these must outlive it.
    uModel& unit;
    const rModel& model;
    cTrans& trans;
    sShader& shaders;
    const ModelDrawSlots& slots;
    // cull() fills these only when the cull level is nonzero, and volumesVisible reads them only
    // at level 2 or above.
    CullPlanes planes;
    // A bit mask from the sphere and box tests. It stays 0 when culling is off, which makes
    // volumesVisible accept every primitive.
    u32 straddled = 0;    // the planes the model crosses
    // The low byte of mVFCullLevel. 0 skips culling, 1 tests the whole model, 2 adds per-primitive
    // volumes, and 3 or more adds oriented boxes for volumes that straddle.
    u32 cullLevel = 0;
    s32 depth = 0;        // of the model's reference point
    // Rigid models also use this level when mLOD forces one (mLOD >= 0).
    u8 modelLevel = 1;    // skinned models: the LOD level of the whole model
    bool skinned = false;

    // The model is taken from the unit's mpModel, so the unit must have a model before a frame is
    // built.
    ModelDrawFrame(uModel& u, cTrans& t, sShader& s)
        : unit(u), model(*u.mpModel), trans(t), shaders(s), slots(ModelDrawSlots::of(s))
    {
    }

    // view-space z is negated, so points with negative view z get positive depths, then scaled and
    // truncated. For example, view z -10 with a depth scale of 100 gives 1000.
    s32 depthOf(const RkVec3& world) const
    {
        const f32 viewZ = rkTransformPoint(world, trans.camera().view).z;
        return rkTruncToS32(-(f64(viewZ) * trans.depthScale()));
    }

    // A depth beyond lodDistance(1) is far and one beyond lodDistance(0) is middle. A depth equal
    // to a distance stays on the nearer level. For example, with distances 500 and 1500, depth 800
    // gives middle.
    static u8 levelAt(s32 d, const rModel& m)
    {
        if (d > m.lodDistance(1))
            return mod::LOD_FAR;
        if (d > m.lodDistance(0))
            return mod::LOD_MIDDLE;
        return mod::LOD_NEAR;
    }

    // False when the model is outside the view volume.
    bool cull()
    {
        // Only the low byte is the level. Higher bits are flags such as kCullSphereBits.
        cullLevel = unit.mRenderInfo.mVFCullLevel & 0xFF;
        if (cullLevel == 0)
            return true;
        const TransCamera& camera = trans.camera();
        planes = cullPlanesOf(camera.view * camera.projection);
        const RkVec4& s = unit.mWorldSphere;
        // The sphere is tested against every plane first, and the planes it crosses are recorded
        // in straddled.
        CullResult r = cullSphere(planes, CullPlanes::kAll, s.xyz(), s.w, &straddled);
        if (r == CullResult::Straddles)
            r = cullBox(planes, straddled, unit.mWorldBoxMin, unit.mWorldBoxMax, &straddled);
        // Straddling counts as visible.
        return r != CullResult::Outside;
    }

    // Whether some volume of the primitive reaches into the view volume.
    bool volumesVisible(const rModel::Primitive& p) const
    {
        // Accepts without testing when volume culling is off, when the model lies inside every
        // plane (straddled 0), or when the primitive has no volumes.
        if (cullLevel < 2 || straddled == 0 || p.volumeCount == 0)
            return true;
        const bool spheres = unit.mRenderInfo.mVFCullLevel & kCullSphereBits;
        for (u32 i = 0; i < p.volumeCount; ++i) {
            const rModel::Volume& v = model.volumes()[p.firstVolume + i];
            const RkMatrix44& frame = volumeFrame(v);
            u32 crossing = 0;
            CullResult r;
            // The sphere's centre is moved by the volume's frame, and its radius is scaled by
            // cullMaxScale of that frame.
            if (spheres)
                r = cullSphere(planes, straddled, rkTransformPoint(v.centre, frame), v.radius * cullMaxScale(frame),
                               &crossing);
            else {
                // Box mode shifts the volume box by the unit's translation only; rotation and
                // joints are ignored.
                const RkVec3 at = unit.worldMatrix().translation();
                r = cullBox(planes, straddled, v.boxMin + at, v.boxMax + at, &crossing);
            }
            // At level 3 and above, a volume that still straddles gets an oriented-box test
            // against only the planes it crosses.
            if (r == CullResult::Straddles && cullLevel >= 3)
                r = cullOrientedBox(planes, crossing, v.frame * frame, v.halfExtents);
            // One volume that is not outside is enough. The primitive is culled only when every
            // volume is outside.
            if (r != CullResult::Outside)
                return true;
        }
        return false;
    }

    // What a volume moves with: its joint for skinned models, the unit for rigid ones.
    const RkMatrix44& volumeFrame(const rModel::Volume& v) const
    {
        // A joint index outside the unit's joints falls back to the unit's world matrix.
        return skinned && v.joint < unit.mJoint.size() ? unit.mJoint[v.joint].mWorld : unit.worldMatrix();
    }

    u8 levelOf(const rModel::Primitive& p, bool forceFar) const
    {
        if (forceFar)
            return mod::LOD_FAR;
        // Skinned models and a forced LOD use the whole-model level. Rigid models pick a level per
        // group from the depth of the group's centre.
        if (skinned || unit.mRenderInfo.mLOD >= 0)
            return modelLevel;
        for (const rModel::Group& g : model.groups())
            if (g.number == p.group)
                return levelAt(depthOf(rkTransformPoint(g.centre, unit.worldMatrix())), model);
        // A primitive whose group has no entry uses the model's reference depth.
        return levelAt(depth, model);
    }

    // Nearer primitives get larger values. For example, bias 0 and depth 1000 give (4094 - 1000) *
    // 256 = 792064, and the result is clamped to the range 0 to 0xFFF00.
    u32 priorityOf(const rModel::Primitive& p) const
    {
        const s32 bias = unit.mRenderInfo.mPriorityBias;
        s32 d = depth;
        // Primitives flagged to sort by volume use their first volume's depth. Other rigid
        // primitives ignore depth and take bias * 256. Other skinned primitives use the model
        // depth.
        if ((p.flags & mod::PF_SORT_BY_VOLUME) && p.volumeCount)
            d = depthOf(rkTransformPoint(model.volumes()[p.firstVolume].centre, volumeFrame(model.volumes()[p.firstVolume])));
        else if (!skinned)
            return u32(bias) * 256u;
        const s64 p64 = (s64(bias) + 4094 - std::clamp(d, 0, kMaxDepth)) * 256;
        return u32(std::clamp<s64>(p64, 0, 0xFFF00));
    }

    // Nearer first, for depth drawing.
    u32 nearFirstPriority() const { return u32(std::clamp(depth, 0, kMaxDepth)) << 8; }

    // Writes the per-model shader constants. A slot below 0 is absent from the shader and is
    // skipped.
    void setParameters(bool lights)
    {
        // For skinned models, the model box minimum and size go into the quantisation offset and
        // scale slots.
        if (skinned) {
            const RkVec3 size = model.boxMax() - model.boxMin();
            setFloat4(slots.quantOffset, RkVec4(model.boxMin(), 0));
            setFloat4(slots.quantScale, RkVec4(size, 0));
        }
        f32 world[12], previous[12];
        matrix43Registers(unit.worldMatrix(), world);
        matrix43Registers(unit.mPrevWorld, previous);
        if (slots.world >= 0)
            trans.setFloats(u32(slots.world), world, 3);
        if (slots.prevWorld >= 0)
            trans.setFloats(u32(slots.prevWorld), previous, 3);
        if (unit.mRenderInfo.mSOEnable) {
            // The scale is 0.55 of the world box size, half the size enlarged by 10%. An inverse
            // component is 0 where a size component is 0, which avoids a division by zero.
            const RkVec3 size = (unit.mWorldBoxMax - unit.mWorldBoxMin) * 0.55f;
            const RkVec3 inverse{size.x ? 1 / size.x : 0, size.y ? 1 / size.y : 0, size.z ? 1 / size.z : 0};
            setFloat4(slots.streamOutScale, RkVec4(size, 0));
            setFloat4(slots.streamOutInvScale, RkVec4(inverse, 1));
            setFloat4(slots.streamOutOffset, RkVec4((unit.mWorldBoxMin + unit.mWorldBoxMax) * 0.5f, 0));
        }
        // Lights are applied only when draw passes true (material scenes) and a light system
        // exists. The unit's bounding sphere and light group are handed over.
        if (lights && sLight::sInstance)
            sLight::sInstance->apply(trans, {unit.mWorldSphere.xyz(), unit.mWorldSphere.w, unit.mLightGroup});
    }

    void setFloat4(s32 slot, const RkVec4& v)
    {
        const f32 values[4] = {v.x, v.y, v.z, v.w};
        if (slot >= 0)
            trans.setFloats(u32(slot), values, 1);
    }

    // A primitive is drawable when it is enabled, has a material, its group is shown and its
    // material type is not 16. A nonzero kindFlag must be among its flags, and depth passes also
    // need materialDrawnInDepth. Finally, its LOD mask must contain the level and some volume must
    // be visible.
    bool drawable(u32 index, u32 kindFlag, bool depthOnly, bool forceFar) const
    {
        const rModel::Primitive& p = model.primitives()[index];
        const cMaterialStandard* m = unit.material(p.material);
        if (!p.enabled || !m || !unit.partShown(p.group) || m->type() == 16 || (kindFlag && !(p.flags & kindFlag)))
            return false;
        if (depthOnly && !materialDrawnInDepth(*m))
            return false;
        return (p.lodMask & levelOf(p, forceFar)) && volumesVisible(p);
    }

    // How many primitives from `first` on draw as one strip: the next joins when its join bits
    // are all set, its strip follows on in the indices and vertices, and it is drawn alike.
    u32 joinedRun(u32 first, u32 joinBits, bool sameMaterial, u32 kindFlag, bool depthOnly, bool forceFar) const
    {
        const auto& prims = model.primitives();
        u32 count = 1;
        // Each candidate is compared with its direct predecessor, so a run is a chain of
        // neighbouring primitives.
        for (u32 i = first + 1; i < prims.size(); ++i) {
            const rModel::Primitive& a = prims[i - 1];
            const rModel::Primitive& b = prims[i];
            const bool follows = (b.flags & joinBits) == joinBits && b.firstIndex == a.firstIndex + a.indexCount &&
                                 b.baseVertex == a.baseVertex && b.palette == a.palette && b.lodMask == a.lodMask &&
                                 b.group == a.group && b.depthDeclaration == a.depthDeclaration &&
                                 (!sameMaterial || b.material == a.material);
            // The run stops at the first primitive that would not draw on its own, so a run never
            // carries a rejected primitive.
            if (!follows || !drawable(i, kindFlag, depthOnly, forceFar))
                break;
            ++count;
        }
        return count;
    }

    // Draws primitives first through first + count - 1 as one triangle strip over their joined
    // index range. It returns without drawing if the declaration, stream 0 or the index buffer is
    // missing.
    void drawStrip(u32 first, u32 count, u8 declaration)
    {
        const auto& prims = model.primitives();
        const rModel::Primitive& a = prims[first];
        const rModel::Primitive& z = prims[first + count - 1];
        cTrans::Geometry g;
        g.declaration = model.declaration(declaration);
        g.streams[0] = {model.vertexBuffer(0), 0, mod::kStream0Stride};
        // Stream 1 is bound only for declarations whose second stride is nonzero.
        if (const u32 stride1 = mod::stream1Stride(mod::Declaration(declaration)))
            g.streams[1] = {model.vertexBuffer(1), 0, stride1};
        g.indices = model.indexBuffer();
        g.clipPlane = unit.clipPlane(trans.camera(), g.plane);
        if (!g.declaration || !g.streams[0].buffer || !g.indices)
            return;
        // The vertex range is the union of the primitives' min and max indices. For example,
        // 10..40 and 35..60 give low 10 and a count of 51.
        u32 low = a.minIndex, high = a.maxIndex;
        for (u32 i = first + 1; i < first + count; ++i) {
            low = std::min<u32>(low, prims[i].minIndex);
            high = std::max<u32>(high, prims[i].maxIndex);
        }
        // The indices run from the first primitive's start to the last one's end, which joinedRun
        // keeps contiguous. A strip of n indices draws n - 2 triangles.
        const u32 indices = z.firstIndex + z.indexCount - a.firstIndex;
        trans.drawIndexed(g, RdPrimitive::TriangleStrip, s32(a.baseVertex), low, high - low + 1, a.firstIndex,
                          indices - 2);
    }

    // A palette is bound only for skinned models that have palettes and whose material vertex
    // format has blend influences.
    bool usesPalette(const rModel::Primitive& p) const
    {
        return skinned && !model.palettes().empty() && mod::blendInfluences(model.materials()[p.material].format);
    }

    // The runs of primitives the material drawing takes, each drawn after `prepare` (as
    // ModelMaterialPass::Prepare; a template, so the usual drawing calls it directly).
    template <class Prepare> void materialRuns(u32 kindFlag, bool forceFar, const Prepare& prepare)
    {
        const auto& prims = model.primitives();
        // Caches the palette bound last in this call, so consecutive runs with the same palette
        // bind it once.
        s32 palette = -1;
        for (u32 i = 0; i < prims.size();) {
            if (!drawable(i, kindFlag, false, forceFar)) {
                ++i;
                continue;
            }
            const rModel::Primitive& p = prims[i];
            // The run is measured before prepare, and i advances by it even when prepare returns
            // false, so a rejected run is skipped whole.
            const u32 run = joinedRun(i, mod::PF_JOIN_MATERIAL, true, kindFlag, false, forceFar);
            if (prepare(i, *unit.material(p.material))) {
                if (usesPalette(p) && palette != s32(p.palette)) {
                    unit.bindPalette(trans, p.palette);
                    palette = p.palette;
                }
                drawStrip(i, run, p.materialDeclaration);
            }
            i += run;
        }
    }

    // Each run gets its sort key from priorityOf. Material state is applied again only when the
    // material index differs from the previous drawn run's.
    void materialDrawing(u32 kindFlag, bool forceFar)
    {
        TransMaterialSink sink(trans, *sRender::sInstance, shaders);
        const auto& prims = model.primitives();
        s32 applied = -1;
        materialRuns(kindFlag, forceFar, [&](u32 i, const cMaterialStandard& m) {
            m.setSortKey(sink, priorityOf(prims[i]));
            if (applied != s32(prims[i].material)) {
                m.apply(sink);
                applied = s32(prims[i].material);
            }
            return true;
        });
    }

    // Depth drawing with `technique` (the material's skinning kind as its variation), in `pass`
    // with `state`, nearer models first.
    void depthDrawing(s32 technique, u32 pass, bool depthOnlyState, bool opaqueOnly)
    {
        cTrans::Technique* t = sRender::sInstance->technique(technique);
        // Without the technique, the whole depth pass is skipped.
        if (!t)
            return;
        TransMaterialSink sink(trans, *sRender::sInstance, shaders);
        const auto& prims = model.primitives();
        s32 palette = -1;
        for (u32 i = 0; i < prims.size();) {
            // opaqueOnly also serves as depthOnly, so only materials that write depth without
            // blending draw. The velocity pass passes false and takes them all.
            if (!drawable(i, 0, opaqueOnly, false)) {
                ++i;
                continue;
            }
            const rModel::Primitive& p = prims[i];
            // Depth runs join on PF_JOIN_DEPTH without needing the same material, and the whole
            // run uses the first primitive's material.
            const u32 run = joinedRun(i, mod::PF_JOIN_DEPTH, false, 0, opaqueOnly, false);
            const cMaterialStandard* m = unit.material(p.material);
            m->apply(sink); // textures and alpha clip of cut-out materials
            trans.setTechnique(t, 0, m->skin());
            if (depthOnlyState)
                trans.setDrawState(kDepthOnlyState);
            // Blending is reset to the default for every depth run.
            trans.setBlend(BLEND_DEFAULT);
            trans.setPass(pass);
            // Every run of one model shares the model's near-first priority. For example, depth
            // 300 gives 300 << 8 = 76800.
            trans.setPriority(nearFirstPriority());
            if (usesPalette(p) && palette != s32(p.palette)) {
                unit.bindPalette(trans, p.palette);
                palette = p.palette;
            }
            drawStrip(i, run, p.depthDeclaration);
            i += run;
        }
    }
};

namespace {

// The material drawing of one recorder, as the variants' hook sees it.
class FrameMaterialPass final : public ModelMaterialPass {
public:
    // Adapts one frame to the ModelMaterialPass interface. It holds a reference to the frame, so
    // it must not outlive the draw that built it.
    FrameMaterialPass(ModelDrawFrame& frame, u32 kindFlag, bool forceFar)
        : mFrame(frame), mKindFlag(kindFlag), mForceFar(forceFar)
    {
    }
    cTrans& trans() override { return mFrame.trans; }
    sShader& shaders() override { return mFrame.shaders; }
    void drawMaterials() override { mFrame.materialDrawing(mKindFlag, mForceFar); }
    void drawPrimitives(const Prepare& prepare) override { mFrame.materialRuns(mKindFlag, mForceFar, prepare); }
    u32 priority(u32 primitive) const override
    {
        // An out-of-range index gives priority 0 instead of reading past the list.
        return primitive < mFrame.model.primitives().size() ? mFrame.priorityOf(mFrame.model.primitives()[primitive])
                                                            : 0;
    }

private:
    ModelDrawFrame& mFrame;
    u32 mKindFlag;
    bool mForceFar;
};

} // namespace

// The base unit reports no clip plane; drawStrip stores this result as the geometry's clipPlane.
bool uModel::clipPlane(const TransCamera&, f32 (&)[4]) const { return false; }

void uModel::drawMaterials(ModelMaterialPass& pass) { pass.drawMaterials(); }

void uModel::draw(cDrawContext& context)
{
    sShader* shaders = sShader::sInstance;
    // Nothing is drawn before the unit is built, without shader and render systems, or when the
    // model has no primitives.
    if (!mBuilt || !shaders || !sRender::sInstance || mpModel->primitives().empty())
        return;
    cTrans& trans = transOf(context);
    // Into the shadow maps first: a model out of the camera's sight may still cast into them.
    struct Cast {
        uModel* unit;
        cDrawContext* context;
    } cast{this, &context};
    // The callback re-enters draw with the same context. cast lives on this stack frame, so it is
    // valid only during this call.
    rkShadowCast(trans, mShadowCastGroup, [](void* a) { static_cast<Cast*>(a)->unit->draw(*static_cast<Cast*>(a)->context); },
                 &cast);
    ModelDrawFrame f(*this, trans, *shaders);
    // Must be set before drawing, since volumeFrame, levelOf, priorityOf and usesPalette read it.
    f.skinned = mpModel->skinned();
    // A culled model returns here, after shadow casting has already run.
    if (!f.cull())
        return;
    f.depth = f.depthOf(mWorldSphere.xyz());
    // A forced LOD (mLOD >= 0) is used directly; otherwise the level comes from the depth of the
    // sphere centre.
    f.modelLevel = mRenderInfo.mLOD >= 0 ? u8(mRenderInfo.mLOD) : ModelDrawFrame::levelAt(f.depth, *mpModel);

    const u32 kind = trans.sceneKind();
    // Main, reflection and filtered scenes draw materials, and the shadow and velocity kinds draw
    // depth. Any other kind returns here.
    const bool material = kind == KIND_MAIN || kind == KIND_REFLECTION || kind == KIND_FILTERED;
    if (!material && kind != KIND_SHADOW_DEPTH && kind != KIND_SHADOW_CAST && kind != KIND_SHADOW_BLOCK &&
        kind != KIND_VELOCITY)
        return;
    // Velocity is drawn only for skinned models whose countdown has reached 0 and that lie within
    // the motion-blur distance.
    if (kind == KIND_VELOCITY &&
        (!f.skinned || mVelocityCountdown > 0 || f32(f.depth) > mRenderInfo.mMotionBlurDist))
        return;
    // The fog flag is read before parameters and drawing change anything, and it is set back at
    // the end.
    const TransParamValue fog = f.slots.fogEnable >= 0 ? trans.parameter(u32(f.slots.fogEnable)) : TransParamValue{};
    f.setParameters(material);
    auto materials = [&](u32 kindFlag, bool forceFar) {
        FrameMaterialPass pass(f, kindFlag, forceFar);
        drawMaterials(pass);
    };
    if (material)
        rkShadowReceive(trans, mShadowRecvGroup);
    switch (kind) {
    case KIND_MAIN:
        // Main scenes add a depth pre-pass only within mZPrepassDist, with the depth-only state
        // and depth-writing materials.
        if (f32(f.depth) <= mRenderInfo.mZPrepassDist)
            f.depthDrawing(f.slots.zPass, PASS_ZPASS, true, true);
        materials(0, false);
        break;
    case KIND_REFLECTION:
        // Reflection and filtered scenes draw only primitives with their kind flag, at the far
        // LOD.
        materials(mod::PF_DRAW_KIND2, true);
        break;
    case KIND_FILTERED:
        materials(mod::PF_DRAW_KIND16, true);
        break;
    case KIND_SHADOW_DEPTH:
        f.depthDrawing(f.slots.zPass, PASS_SOLID, false, true);
        break;
    case KIND_SHADOW_CAST:
    case KIND_SHADOW_BLOCK:
        f.depthDrawing(f.slots.shadowCaster, PASS_SOLID, false, true);
        break;
    case KIND_VELOCITY:
        // Keeps the recorder's current four values when there are any, and falls back to (1,
        // limit, 0, 0) otherwise. In both cases the second value is replaced with
        // mMotionBlurLimite.
        if (mRenderInfo.mMotionBlurLimite > 0 && f.slots.velocityFactor >= 0) {
            TransParamValue v = trans.parameter(u32(f.slots.velocityFactor));
            f32 factor[4] = {1, mRenderInfo.mMotionBlurLimite, 0, 0};
            if (v.data)
                std::memcpy(factor, v.data, sizeof factor);
            factor[1] = mRenderInfo.mMotionBlurLimite;
            trans.setFloats(u32(f.slots.velocityFactor), factor, 1);
        }
        f.depthDrawing(f.slots.velocity, PASS_SOLID, false, false);
        break;
    }
    if (f.slots.fogEnable >= 0)
        trans.setBool(u32(f.slots.fogEnable), fog.word != 0);
}

// Builds the palette's skinning matrices, 12 floats (three registers) per joint, and hands them to
// the recorder as the current and previous joint arrays.
void uModel::bindPalette(cTrans& trans, u32 palette)
{
    sShader* shaders = sShader::sInstance;
    const ModelDrawSlots& slots = ModelDrawSlots::of(*shaders);
    const rModel::Palette& p = mpModel->palettes()[palette];
    const JointMatrixPool::Handle block = paletteBlock(palette);
    // Three registers a joint: the first three columns of its skinning matrix.
    auto fill = [&](f32* out) {
        for (u32 k = 0; k < p.count; ++k) {
            f32 registers[12];
            matrix43Registers(skinningMatrix(p.joints[k]), registers);
            std::memcpy(out + k * 12, registers, sizeof registers);
        }
    };
    // With a write address, the matrices go into the pool block. The first such write while
    // mPaletteWritten is false also counts mVelocityCountdown down by one, which draw checks
    // before velocity passes.
    if (u8* at = shaders->jointWriteAddress(block)) {
        fill(reinterpret_cast<f32*>(at));
        if (!mPaletteWritten) {
            mPaletteWritten = true;
            if (mVelocityCountdown > 0)
                --mVelocityCountdown;
        }
    }
    const JointMatrixPool& pool = shaders->jointPool();
    // Once the block is written, the two slots take the pool's current and previous copies of the
    // block.
    if (shaders->jointsWritten(block)) {
        const u32 registers = JointMatrixPool::registers(block);
        if (slots.jointWorld >= 0)
            trans.setFloatArray(u32(slots.jointWorld), pool.current(block), registers);
        if (slots.jointWorldPrev >= 0)
            trans.setFloatArray(u32(slots.jointWorldPrev), pool.previous(block), registers);
        return;
    }
    // No block, or no frame of the pool open: this frame's matrices go straight into the recorder.
    alignas(16) f32 local[mod::kMaxPaletteJoints * 12];
    fill(local);
    if (slots.jointWorld >= 0)
        trans.setFloatArray(u32(slots.jointWorld), local, p.count * 3);
    // Without a written block, the previous-joint slot gets this frame's matrices too, so current
    // and previous are equal.
    if (slots.jointWorldPrev >= 0)
        trans.setFloatArray(u32(slots.jointWorldPrev), local, p.count * 3);
}
