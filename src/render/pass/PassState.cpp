/*
 * Gives the element passes short, null-tolerant access to the current shader set, its draw state
 * and its constants. The state setters only record the wanted value and mark it as not yet
 * applied, while the fill mode goes straight to the device state cache. Everything is read from
 * the current MaterialEnvironment on each call, so the helpers hold no state of their own.
 */
#include "render/pass/PassState.h"

#include "render/DeviceStateCache.h"
#include "render/material/Material.h"
#include "render/material/MaterialEnvironment.h"
#include "render/shader/MultyShader.h"
#include "render/shader/ShaderEntry.h"
#include "render/shader/ShaderSet.h"

namespace qm {

namespace {

ShaderDrawState* drawState()
{
    ShaderSet* set = PassState::shaders();
    return set ? &set->drawState() : nullptr;
}

// Clears the applied flag only on a real change: setting depth function 6 twice marks it once, and
// a value already applied stays so.
void write(int32_t& field, bool& applied, int32_t value)
{
    if (field != value) {
        field = value;
        applied = false;
    }
}

// An entry without byte code counts as missing, the same as a null one.
bool present(const ShaderEntry* entry)
{
    return entry && entry->hasByteCode();
}

} // namespace

ShaderSet* PassState::shaders()
{
    return MaterialEnvironment::current().shaders;
}

int32_t PassState::details()
{
    return MaterialEnvironment::current().settings().details;
}

void PassState::depth(int32_t function)
{
    if (ShaderDrawState* s = drawState())
        write(s->depthFunction, s->depthApplied, function);
}

void PassState::alphaTest(int32_t mode)
{
    if (ShaderDrawState* s = drawState())
        write(s->alphaTest, s->alphaTestApplied, mode);
}

void PassState::blend(int32_t mode)
{
    if (ShaderDrawState* s = drawState())
        write(s->blendMode, s->blendApplied, mode);
}

void PassState::cull(int32_t mode)
{
    if (ShaderDrawState* s = drawState())
        write(s->cullMode, s->cullApplied, mode);
}

void PassState::fogOff()
{
    // Written directly, without an applied flag as the other modes have.
    if (ShaderDrawState* s = drawState())
        s->fogMode = 0;
}

void PassState::solidFill()
{
    // In Direct3D, fill mode 3 is solid.
    if (DeviceStateCache* cache = MaterialEnvironment::current().cache)
        cache->setRenderState(DeviceStateCache::FILLMODE, 3);
}

void PassState::set4(ShaderEntry* entry, int32_t variable, float x, float y, float z, float w)
{
    if (VertexData* b = entry ? entry->binder(variable) : nullptr)
        b->set4(x, y, z, w);
}

// Clears the changed flag but leaves the stored value alone; a later set4 supplies the new one.
void PassState::drop(ShaderEntry* entry, int32_t variable)
{
    if (VertexData* b = entry ? entry->binder(variable) : nullptr)
        b->setChanged(false);
}

void PassState::markChanged(ShaderEntry* entry, int32_t variable)
{
    if (VertexData* b = entry ? entry->binder(variable) : nullptr)
        b->setChanged(true);
}

void PassState::engineMatrix(ShaderEntry* entry, int32_t variable, int32_t kind)
{
    if (VertexData* b = entry ? entry->binder(variable) : nullptr)
        b->setEngineMatrix(kind);
}

void PassState::engineTime(ShaderEntry* vertex, ShaderEntry* pixel)
{
    ShaderSet* set = shaders();
    // Time is 0 when there is no shader set.
    const float t = set ? set->engineValues().time : 0.0f;
    set4(vertex, shadervar::Time, t, 0.0f, 0.0f, 0.0f);
    set4(pixel, shadervar::Time, t, 0.0f, 0.0f, 0.0f);
}

// The shader's select makes a pair current, which vertex() and pixel() then read. Both halves must
// be present, or the material is failed and the caller must not draw.
bool PassState::select(MultyShader& shader, Material& material)
{
    shader.select();
    if (present(vertex()) && present(pixel()))
        return true;
    material.fail();
    return false;
}

// Gives whatever is current at the call, so a pointer kept across another select may name the
// previous shader.
ShaderEntry* PassState::vertex()
{
    ShaderSet* set = shaders();
    return set ? set->currentVertex() : nullptr;
}

ShaderEntry* PassState::pixel()
{
    ShaderSet* set = shaders();
    return set ? set->currentPixel() : nullptr;
}

} // namespace qm
