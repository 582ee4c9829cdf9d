#include "render/proc/ProcRainMap.h"

#include "render/DeviceStateCache.h"
#include "render/RenderCore.h"
#include "render/proc/RenderTargetContext.h"
#include "render/shader/ShaderSet.h"
#include "platform/gfx/texture/TextureTypes.h"

namespace qm {

ProcRainMap::ProcRainMap(RenderTargetContext& context, int32_t details)
    : ProcRenderTarget("procrainmap", context, details)
{
    requestedWidth_ = 2048;
    requestedHeight_ = 2048;
    format_ = gfx::Format::A8R8G8B8;
    pool_ = gfx::Pool::Default;
    dynamic_ = true;
    depth_ = true;
    endFilter_ = gfx::texfilter::Linear;
}

void ProcRainMap::setMap(float originX, float originZ, float sizeX, float sizeZ, int32_t value)
{
    originX_ = originX;
    originZ_ = originZ;
    sizeX_ = sizeX;
    sizeZ_ = sizeZ;
    value_ = value;
}

gfx::Matrix ProcRainMap::projection() const
{
    gfx::Matrix m;
    m.m[0][0] = 2.0f / sizeX_;
    m.m[3][0] = -2.0f * originX_ / sizeX_;
    m.m[2][1] = -2.0f / sizeZ_;
    m.m[3][1] = 2.0f * originZ_ / sizeZ_;
    m.m[1][2] = -0.0005f;
    m.m[3][2] = 0.5f;
    m.m[3][3] = 1.0f;
    return m;
}

bool ProcRainMap::render()
{
    if (!device())
        return false;
    if (!texture()) {
        usage_ = gfx::usage::RenderTarget;
        format_ = gfx::Format::A8R8G8B8;
        dynamic_ = true;
        mipLevels_ = 1;
        if (!create())
            return false;
    }
    if (!begin(true))
        return true;
    RenderCore& core = context_.core();
    const gfx::Matrix identity = gfx::Matrix::identity(), project = projection();
    if (ShaderSet* shaders = core.shaders()) {
        shaders->resetFrame();
        ShaderEngineValues& v = shaders->engineValues();
        v.view = identity;
        v.viewInverse = identity;
        v.projection = project;
        v.viewProjection = project;
    }
    core.stateCache().setTransform(DeviceStateCache::VIEW, &identity);
    core.stateCache().setTransform(DeviceStateCache::PROJECTION, &project);
    RenderList& list = core.renderList();
    list.collectAll();
    list.renderRainMapPass(2, originX_, originZ_, value_);
    list.renderRainMapPass(1, originX_, originZ_, value_);
    end();
    return true;
}

} // namespace qm
