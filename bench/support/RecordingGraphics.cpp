/*
 * Sets up the render device and core on a recording factory, so that a benchmark's draw calls end
 * up as text lines in a transcript that can be counted afterwards. The constructor runs the whole
 * start-up in order, and `ok` tells whether the last steps succeeded.
 */
#include "RecordingGraphics.h"

#include "core/config/IniFile.h"
#include "platform/gfx/recording/RecordingFactory.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/RenderList.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace qm::bench {

RecordingGraphics::RecordingGraphics(const gfx::AdapterDescription& adapter, int32_t chosen, Wrap wrap,
                                     AppPaths* shaders)
{
    auto made = std::make_unique<gfx::RecordingFactory>(std::vector<gfx::AdapterDescription>{adapter});
    // Kept before ownership moves on, because transcript() still needs the recording factory
    // beneath any wrapper.
    factory = made.get();
    std::unique_ptr<gfx::DeviceFactory> used = std::move(made);
    if (wrap)
        used = wrap(std::move(used));
    render = std::make_unique<RenderDevice>(std::move(used));
    render->setFramePacing(false);
    core = std::make_unique<RenderCore>(*render);
    if (shaders)
        core->attachShaders(*shaders);
    IniFile config;
    render->connect();
    VideoSettings video;
    if (chosen == kGameDefaults)
        video.setDeviceDefaults(*render, config);
    else
        video.details = chosen;
    render->current() = video;
    details = video.details;
    // The chain stops at the first failure, so nothing is initialised on a device that was not
    // created.
    ok = render->createDevice() && core->initForDevice() && core->initResources(config) &&
        core->allocateRenderObjects();
    const int32_t level = details;
    core->renderList().setDetails([level] { return level; });
}

RecordingGraphics::~RecordingGraphics()
{
    // The core was built on *render, so it goes while the render device still exists.
    core->shutdown();
    core.reset();
}

gfx::Device& RecordingGraphics::device()
{
    return *render->device();
}

gfx::Transcript& RecordingGraphics::transcript()
{
    return factory->transcript();
}

int64_t RecordingGraphics::takeTrianglesDrawn()
{
    int64_t triangles = 0;
    for (const std::string& line : transcript().lines()) {
        if (line.rfind("drawPrimitive(TRIANGLELIST", 0) != 0)
            continue;
        const size_t close = line.find(')');
        const size_t comma = line.rfind(',', close);
        // The count is the last argument: "drawPrimitive(TRIANGLELIST, 0, 12)" adds 12, as atoll
        // stops at the parenthesis.
        triangles += std::atoll(line.c_str() + comma + 1);
    }
    transcript().clear();
    return triangles;
}

} // namespace qm::bench
