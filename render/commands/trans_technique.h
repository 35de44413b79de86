#pragma once
// Techniques: the vertex and pixel shaders of one technique, chosen by pass and variation, each
// with the list of parameters it reads and the registers it reads them at. The device shader is
// made on the rendering thread the first time a draw uses it.
#include <memory>
#include <string>
#include <vector>

#include "render/commands/trans_element.h"

class ShaderTechnique;
struct ShaderCode;

// Binding groups, in the order a shader lists them.
enum TransBindingGroup : u32 {
    TRANS_BIND_SAMPLER,        // register: sampler stage; extra: sampler-state slot
    TRANS_BIND_BOOL,           // register; extra unused
    TRANS_BIND_INT,            // register; extra: vectors
    TRANS_BIND_FLOAT,          // register; one vector
    TRANS_BIND_FLOAT_ARRAY,    // register; extra: vectors
    TRANS_BIND_FLOAT_VARIABLE, // register; extra: the most vectors the shader reads
    TRANS_BIND_GROUPS
};

struct TransBinding {
    u16 parameter; // slot in the recorders' parameter tables
    u8 reg;
    u8 extra;
};

// The count word: bits 0-3 samplers, 4-7 booleans, 8-9 integer vectors, 10-14 single float
// vectors, 15-20 float vector arrays, 21-23 variable arrays.
u32 transBindingCount(u32 countWord, u32 group);
// False when a count does not fit its field.
bool transMakeCountWord(const u32 (&counts)[TRANS_BIND_GROUPS], u32* out);

struct TransShaderDesc {
    RdShaderStage stage = RdShaderStage::Vertex;
    std::string source; // GLSL 4.50, see render/shader_interface.h
    std::vector<TransBinding> groups[TRANS_BIND_GROUPS];
};

struct TransShader {
    RdShaderStage stage;
    std::string source;
    u32 countWord = 0;
    std::vector<TransBinding> bindings; // group by group

    // Set for the shaders of a loaded technique: its code keeps the device shader, so the
    // warm-up and the replay share one.
    ShaderTechnique* owner = nullptr;
    const ShaderCode* code = nullptr;

    ~TransShader();
    // The device shader, made on first use; only the thread that holds the device calls this.
    RdShader* deviceShader(RdDevice& device) const;
    void dropDevice();

private:
    mutable RdShader* mDevice = nullptr;
};

class cTrans::Technique : public cTrans::Element {
    RK_CLASS(cTrans::Technique)

public:
    // `selection` holds passes x variations entries (index pass * variations + variation): the
    // vertex shader index in the high 16 bits, the pixel shader index in the low 16; an index
    // at or past the count means none. Null for a description that does not hold together
    // (a count over its field, a parameter slot out of range, a selection of the wrong size)
    // or a full list.
    static Technique* create(TransElementRegistry& registry, const std::vector<TransShaderDesc>& vertexShaders,
                             const std::vector<TransShaderDesc>& pixelShaders, u32 passes, u32 variations,
                             const std::vector<u32>& selection);

    // The recorders' form of a technique the shader system loaded; it holds a reference on
    // `source` while it lives. Null when a shader's bindings do not fit the recorders' tables
    // or the list is full.
    static Technique* create(TransElementRegistry& registry, ShaderTechnique& source);

    // The loaded technique this one was made from, or null.
    ShaderTechnique* source() const { return mSource; }
    u32 passCount() const { return mPasses; }
    u32 variationCount() const { return mVariations; }
    // The pair of a pass and variation; false when either shader is missing.
    bool shaders(u32 pass, u32 variation, const TransShader** vertex, const TransShader** pixel) const;

    void dropDevice() override;
    void addProperties(RkPropertyList& list) override;

protected:
    Technique() = default;
    ~Technique() override;

private:
    std::vector<std::unique_ptr<TransShader>> mVertex, mPixel;
    std::vector<u32> mSelection;
    u32 mPasses = 0, mVariations = 0;
    ShaderTechnique* mSource = nullptr;
};
