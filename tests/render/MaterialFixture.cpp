#include "MaterialFixture.h"

#include "render/shader/ShaderEntry.h"

#include <filesystem>

namespace qm::test {

// A binder is null when the shader has no such constant, and a shader itself may be null; either
// way that value is skipped and the call still succeeds.
bool FakeLight::setShaderConstants(Material& material, const gfx::Matrix&, ShaderEntry* vertex, ShaderEntry* pixel,
                                   int32_t)
{
    if (VertexData* b = pixel ? pixel->binder(shadervar::ColorLightDiffuse) : nullptr)
        b->set4(colour_[0], colour_[1], colour_[2], 1.0f);
    if (VertexData* b = pixel ? pixel->binder(shadervar::ColorDiffuse) : nullptr)
        b->setFloat4(material.color(Material::DiffuseColor).data());
    if (VertexData* b = vertex ? vertex->binder(shadervar::LightDirection) : nullptr)
        b->set4(direction.x, direction.y, direction.z, 0.0f);
    return true;
}

// Goes through the cache of the current environment, so one must be set before this is called. The
// counter lets a test see that the fixed-function path was taken.
bool FakeLight::applyFixedFunction(int32_t slot)
{
    ++fixedCalls;
    gfx::Light l;
    l.type = gfx::LightType::Directional;
    l.diffuse = {colour_[0], colour_[1], colour_[2], 1.0f};
    l.direction = direction;
    l.range = 1000.0f;
    return MaterialEnvironment::current().cache->setLight(slot, l);
}

Material& FakeElement::addMaterial(const MaterialDesc& desc)
{
    // Each material is allocated on its own, so a reference returned earlier stays valid when the
    // vector grows.
    materials.push_back(std::make_unique<Material>());
    materials.back()->init(desc);
    return *materials.back();
}

Material* FakeElement::material(int32_t index)
{
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    return index >= 0 && size_t(index) < materials.size() ? materials[size_t(index)].get() : nullptr;
}

bool FakeElement::setShaderConstants(int32_t materialIndex, ShaderEntry* vertex, ShaderEntry* pixel,
                                     int32_t lightIndex, int32_t subPass)
{
    // A negative light index means a pass without a light, and the shared code gets null for it.
    return ElementConstants::setShaderConstants(world, material(materialIndex), vertex, pixel, lightIndex,
                                                lightIndex >= 0 ? light(lightIndex) : nullptr, subPass);
}

bool FakeElement::setupTransformAndLights(int32_t materialIndex, int32_t flag)
{
    return ElementConstants::setupTransformAndLights(world, material(materialIndex), lights, flag);
}

void FakeElement::record(int32_t, bool lod)
{
    const MaterialEnvironment& env = MaterialEnvironment::current();
    // Pending state has to be committed before the record is taken and before the mesh callback
    // draws, just as for a real draw.
    env.commitDraw();
    DrawRecord r;
    r.lod = lod;
    // Without a shader set the record keeps its default values apart from the lod flag.
    if (ShaderSet* set = env.shaders) {
        r.vertex = set->currentVertex() ? set->currentVertex()->name() : "";
        r.pixel = set->currentPixel() ? set->currentPixel()->name() : "";
        r.key = set->dynamic20().key();
        r.blend = set->drawState().blendMode;
        r.alphaTest = set->drawState().alphaTest;
        r.fogMode = set->drawState().fogMode;
        for (int i = 0; i < 3; ++i)
            r.fogColor[i] = set->drawState().fogColor[i];
    }
    draws.push_back(r);
    if (mesh)
        mesh();
}

MaterialFixture::MaterialFixture()
{
    cache.setDevice(owned.get());
    set.setStateCache(&cache);
    env.video = &video;
    env.cache = &cache;
    env.shaders = &set;
    // Reads the fixture's clock at each call, so a test moves time on by changing that member.
    env.realTime = [this] { return clock; };
    env.commit = DrawCommit::of<&MaterialFixture::commitDraw>(*this);
    MaterialEnvironment::setCurrent(&env);
}

MaterialFixture::~MaterialFixture()
{
    // Taken down in reverse: first the environment is no longer reachable, then the shaders and
    // declarations are released while the cache still has its device, and the device is detached
    // last.
    MaterialEnvironment::setCurrent(nullptr);
    set.release();
    declarations.release();
    cache.setDevice(nullptr);
}

// A failed assertion leaves only this function, not the test that called it. Shaders are optional
// because the fixed-function tests do without them.
void MaterialFixture::start(const std::vector<Item>& textures, bool shaders)
{
    ASSERT_TRUE(package(textures));
    declarations.create(cache.device(), false);
    cache.setDeclarations(&declarations);
    if (!shaders)
        return;
    // copy_file throws if the target already exists, so shaders can be started only once per
    // folder.
    std::filesystem::copy_file(QM_BINARY_DIR "/bin/shaders.0035", folder.native("shaders.0035"));
    ASSERT_TRUE(set.initForDevice(cache, false));
}

// A null name leaves its handle unused, which is not the same as naming a texture that doesn't
// exist.
MaterialDesc MaterialFixture::desc(int32_t kind, const char* diffuse, const char* lightmap)
{
    MaterialDesc d;
    d.kind = kind;
    if (diffuse)
        d.handles[MaterialDesc::Diffuse].init(diffuse, TextureHandle::kFlat, 1, 1, 0);
    if (lightmap)
        d.handles[MaterialDesc::Lightmap].init(lightmap, TextureHandle::kFlat, 1, 1, 0);
    return d;
}

namespace {

// Reads one register of four floats back from the device, so it shows what was really set there.
// The result is empty if no shader is bound or the shader lacks the constant.
std::vector<float> constantOf(gfx::Device& device, ShaderEntry* entry, int32_t variable, bool pixel)
{
    const VertexData* b = entry ? entry->binder(variable) : nullptr;
    if (!b)
        return {};
    std::vector<float> out(4);
    const uint32_t reg = uint32_t(b->registers()[0]);
    if (pixel)
        device.getPixelShaderConstantF(reg, out.data(), 1);
    else
        device.getVertexShaderConstantF(reg, out.data(), 1);
    return out;
}

} // namespace

std::vector<float> MaterialFixture::pixelConstant(int32_t variable)
{
    return constantOf(*cache.device(), set.currentPixel(), variable, true);
}

std::vector<float> MaterialFixture::vertexConstant(int32_t variable)
{
    return constantOf(*cache.device(), set.currentVertex(), variable, false);
}

std::vector<std::string> MaterialFixture::logSince(size_t mark) const
{
    const std::vector<std::string> all = logTexts();
    // The mark is limited to the size of the log, so one past the end gives an empty list. With
    // five messages and a mark of 3, the last two are returned.
    return {all.begin() + std::ptrdiff_t(std::min(mark, all.size())), all.end()};
}

} // namespace qm::test
