/*
 * Runs the render system on a null driver over the built shaders, places model units and records
 * frames, then turns the indexed draws of each frame into ModelDraw values. The stage's
 * constructor steps the main system, installs the driver factory, starts the renderer and sets a
 * default camera; the destructor undoes this in reverse. frame() moves the units and the renderer
 * and reads the draws back before the frame ends. readBack names each draw's technique and skin
 * variation, unpacks its key and state words, and finds the model primitive it draws by its index
 * buffer, start index and base vertex.
 */
#include "model/model_draw_testing.h"

#include <algorithm>
#include <cstring>

#include "foundation/math_view.h"
#include "render/commands/trans_technique.h"
#include "render/null/null_device.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "render/shaders/shader_builtins.h"
#include "render/shaders/shader_hash.h"

namespace {

// Ignores the error text and always hands out a null driver.
std::unique_ptr<RdDriver> nullDriver(std::string*) { return std::make_unique<RdNullDriver>(); }

// Where the named slot sits among the draw's parameters (vertex shader's, then pixel shader's).
s32 parameterIndex(const TransDrawRecord& record, s32 slot)
{
    // Counts bindings across both shaders in order, so vertex-shader bindings come first; a slot
    // bound in both gives the vertex shader's position.
    s32 index = 0;
    for (const TransShader* shader : {record.vertexShader, record.pixelShader}) {
        if (!shader)
            continue;
        for (const TransBinding& b : shader->bindings) {
            if (b.parameter == slot)
                return index;
            ++index;
        }
    }
    return -1;
}

std::string techniqueName(const sShader& shaders, const TransShader* shader)
{
    if (!shader || !shader->owner)
        return "";
    const u32 id = shader->owner->id();
    // Named slots first; a technique known only by its hash falls through to the engine's name
    // list.
    for (u32 slot = 0; slot < shaders.techniqueCount(); ++slot)
        if (shaders.technique(slot).mId == id && !shaders.technique(slot).mName.empty())
            return shaders.technique(slot).mName.c_str();
    // Slots registered by hash alone (a model's material records) have no name: the engine's
    // technique names are known.
    for (const char* name : rdEngineTechniqueNames())
        if (rdShaderHash(name) == id)
            return name;
    return "";
}

// The variation whose first switch is the skinning kind: which entry of the technique holds
// the draw's vertex shader.
u32 skinVariation(const TransShader* shader)
{
    const ShaderTechnique* t = shader ? shader->owner : nullptr;
    if (!t)
        return 0;
    // Finds the entry whose first vertex shader is the draw's code. It returns that entry's index
    // when the technique has no switches, otherwise its first switch value.
    for (u32 v = 0; v < t->variationCount(); ++v)
        if (t->vertexShader(0, v) == shader->code)
            return t->switches().empty() ? v : t->switchValue(v, 0);
    return 0;
}

} // namespace

TransParamValue ModelDraw::value(const char* name) const
{
    // A missing shader system, unknown name, missing record or unbound slot each give an empty
    // value.
    const s32 slot = shaders ? shaders->parameterSlot(name) : -1;
    const s32 index = slot >= 0 && record ? parameterIndex(*record, slot) : -1;
    return index >= 0 ? record->params()[index] : TransParamValue{};
}

RkVec4 ModelDraw::float4(const char* name) const
{
    const TransParamValue v = value(name);
    if (!v.data)
        return {};
    f32 out[4];
    // Copies 16 bytes, so the parameter's data must hold at least four floats.
    std::memcpy(out, v.data, sizeof out);
    return {out[0], out[1], out[2], out[3]};
}

void ModelDrawView::setup(u32, cTrans& trans)
{
    // The viewport spans the whole render size, with depth from 0 to 1.
    const u32 width = sRender::sInstance->renderWidth(), height = sRender::sInstance->renderHeight();
    trans.setViewport({0, 0, width, height, 0.0f, 1.0f});
    trans.setCamera(camera);
    trans.setSceneKind(kind);
}

bool ModelDrawView::screenRegion(u32, RdRect* region) const
{
    *region = {0, 0, s32(sRender::sInstance->renderWidth()), s32(sRender::sInstance->renderHeight())};
    return true;
}

ModelDrawStage::ModelDrawStage()
{
    // One job thread, and one main step before the renderer exists. The driver factory must be set
    // before sRender is built, and startupStep is repeated until it reports done.
    mMain = std::make_unique<sMain>(&mClock);
    mMain->mJobThreadNum = 1;
    mMain->frameStep();
    sRender::setDriverFactory(nullDriver);
    built.make();
    mRender = new sRender();
    while (!mRender->startupStep()) {
    }
    mRender->setViewports(&mView);
    mUnits = std::make_unique<sUnit>();
    look({0, 1, 4}, {0, 1, 0});
}

ModelDrawStage::~ModelDrawStage()
{
    // Units go first so none holds a model while the models are released; the renderer goes before
    // the built data it draws.
    mUnits.reset();
    for (rModel* m : mModels)
        built.resources->release(m);
    delete mRender;
    built.reset();
    sRender::setDriverFactory(nullptr);
}

rModel* ModelDrawStage::load(const char* path)
{
    // Only finds a model already present in the built resources. A miss records a non-fatal test
    // failure and returns null.
    rModel* model = built.resources->getIfPresent<rModel>(path);
    EXPECT_NE(model, nullptr) << path;
    if (model)
        mModels.push_back(model);
    return model;
}

void ModelDrawStage::place(uModel* unit)
{
    unit->setDrawable(true);
    unit->setTransFlag(true);
    unit->setTransView(1);
    unit->setTransMode(0xFF);
    EXPECT_TRUE(mUnits->addUnit(unit, 2));
    // A handle, not a pointer, so a unit destroyed before the stage reads back as null in
    // readBack.
    mShown.push_back(cUnitHandle(unit));
}

void ModelDrawStage::look(const RkVec3& eye, const RkVec3& target)
{
    TransCamera& c = mView.camera;
    c.view = rkLookAt(eye, target, {0, 1, 0});
    c.projection = rkPerspectiveFov(40, 4.0f / 3.0f, 0.1f, 100);
    // Previous matrices equal the current ones, so a frame's previous and current camera agree.
    c.previousView = c.view;
    c.previousProjection = c.projection;
}

std::vector<ModelDraw> ModelDrawStage::frame(u32 sceneKind)
{
    // Set before the frame so setup hands this scene kind to the recording.
    mView.kind = sceneKind;
    mMain->frameStep();
    mRender->beginFrame();
    mUnits->move();
    mRender->move();
    std::vector<ModelDraw> draws = readBack();
    mRender->endFrame();
    return draws;
}

std::vector<ModelDraw> ModelDrawStage::readBack() const
{
    u32 count = 0;
    // Reads the list of the current buffer index, before endFrame is called.
    const TransKeyEntry* list = mRender->frameList(mRender->bufferIndex(), &count);
    std::vector<ModelDraw> draws;
    for (u32 i = 0; i < count; ++i) {
        const auto* record = reinterpret_cast<const TransDrawRecord*>(mRender->trans(0).record(list[i]));
        if (record->kind != TRANS_DRAW_INDEXED)
            continue;
        ModelDraw d;
        d.technique = techniqueName(*built.shaders, record->vertexShader);
        d.variation = skinVariation(record->vertexShader);
        d.pass = transKeyPass(list[i].key);
        // Only the priority bits of the key are kept.
        d.priority = list[i].key & TRANS_PRIORITY_MASK;
        d.blend = record->blend;
        d.drawState = record->drawState;
        d.baseVertex = record->arguments.indexed.baseVertex;
        d.startIndex = record->arguments.indexed.startIndex;
        d.primitiveCount = record->arguments.indexed.primitiveCount;
        // Without geometry the draw keeps clipped false and a zero plane.
        if (record->geometry) {
            d.clipped = record->geometry->clipPlane != 0;
            std::copy(std::begin(record->geometry->plane), std::end(record->geometry->plane), d.plane);
        }
        // Stops at the first shown unit whose index buffer matches, even when none of its
        // primitives match, leaving primitive and material at -1.
        for (const cUnitHandle& shown : mShown) {
            const uModel* unit = shown.get<uModel>();
            const rModel* m = unit ? unit->model() : nullptr;
            if (!m || record->geometry->indices != m->indexBuffer())
                continue;
            const auto& prims = m->primitives();
            for (u32 p = 0; p < prims.size(); ++p)
                if (prims[p].firstIndex == d.startIndex && s32(prims[p].baseVertex) == d.baseVertex) {
                    d.primitive = s32(p);
                    d.material = prims[p].material;
                    break;
                }
            break;
        }
        d.record = record;
        d.shaders = built.shaders.get();
        draws.push_back(d);
    }
    return draws;
}

std::vector<ModelDraw> ModelDrawStage::only(const std::vector<ModelDraw>& draws, const char* technique)
{
    std::vector<ModelDraw> out;
    std::copy_if(draws.begin(), draws.end(), std::back_inserter(out),
                 [&](const ModelDraw& d) { return d.technique == technique; });
    return out;
}
