#pragma once

#include "TextureFixture.h"
#include "render/VertexDeclarationTable.h"
#include "render/DeviceStateCache.h"
#include "render/VideoSettings.h"
#include "render/material/Material.h"
#include "render/material/MaterialEnvironment.h"
#include "render/pass/ElementConstants.h"
#include "render/pass/PassElement.h"
#include "render/pass/PassLight.h"
#include "render/shader/MultyShaderDynamic20.h"
#include "render/shader/ShaderSet.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::test {

// A light with its flags; its constants are its colour and direction.
class FakeLight : public PassLight {
public:
    explicit FakeLight(uint32_t flags, std::array<float, 3> colour = {1, 1, 1}) : flags_(flags), colour_(colour) {}
    uint32_t lightFlags() const override { return flags_; }
    bool setShaderConstants(Material&, const gfx::Matrix&, ShaderEntry* vertex, ShaderEntry* pixel, int32_t) override;
    bool applyFixedFunction(int32_t slot) override;

    gfx::Vector3 direction{0.0f, 0.0f, 1.0f};
    int32_t fixedCalls = 0;

private:
    uint32_t flags_;
    std::array<float, 3> colour_;
};

// What one draw of an element saw: the shaders, the key asked for and the draw state.
struct DrawRecord {
    std::string vertex;
    std::string pixel;
    MultyShaderDynamic20::Setup key;
    int32_t blend = 0;
    int32_t alphaTest = 0;
    int32_t fogMode = 0;
    float fogColor[3] = {};
    bool lod = false;
};

// A model element without a model: an identity world, its materials and lights, and draws
// that commit, record and run the test's mesh callback.
class FakeElement : public PassElement {
public:
    Material& addMaterial(const MaterialDesc& desc);
    Material* material(int32_t index) override;
    int32_t lightCount() const override { return int32_t(lights.size()); }
    PassLight* light(int32_t index) override { return lights[size_t(index)]; }
    bool setShaderConstants(int32_t materialIndex, ShaderEntry* vertex, ShaderEntry* pixel, int32_t lightIndex,
                            int32_t subPass) override;
    bool setupTransformAndLights(int32_t materialIndex, int32_t flag) override;
    void draw(int32_t materialIndex) override { record(materialIndex, false); }
    void drawLod(int32_t materialIndex) override { record(materialIndex, true); }
    bool dataReady() const override { return true; }
    gfx::Matrix worldMatrix() const override { return world; }

    std::vector<std::unique_ptr<Material>> materials;
    std::vector<PassLight*> lights;
    gfx::Matrix world = gfx::Matrix::identity();
    std::vector<DrawRecord> draws;
    std::function<void()> mesh;

private:
    void record(int32_t materialIndex, bool lod);
};

// Materials and passes over a recording device: a texture package, the full shader package,
// the state cache and the material environment.
class MaterialFixture : public TextureFixture {
protected:
    MaterialFixture();
    ~MaterialFixture() override;

    // Packages the textures; with shaders, copies the shader package beside them and loads it.
    void start(const std::vector<Item>& textures, bool shaders = true);
    // A description of the kind with a diffuse (and lightmap) texture name.
    static MaterialDesc desc(int32_t kind, const char* diffuse = "diff", const char* lightmap = nullptr);
    // A constant of the current shader as the device last received it; empty without one.
    std::vector<float> pixelConstant(int32_t variable);
    std::vector<float> vertexConstant(int32_t variable);
    std::vector<std::string> logSince(size_t mark) const;
    // The last value sent for a render state, or the wanted one when none was sent.
    uint32_t renderState(int32_t slot) const { return cache.renderState(slot); }
    // The environment's commit before a draw: the shaders, then the state cache.
    void commitDraw()
    {
        set.commit();
        cache.flushAll();
    }

    VideoSettings video;
    DeviceStateCache cache;
    VertexDeclarationTable declarations;
    ShaderSet set{paths};
    MaterialEnvironment env;
    double clock = 0.0;
};

} // namespace qm::test
