/*
 * Gives tests a complete render core over a chosen graphics backend and the means to inspect what
 * a frame did. A test fills a settings row and calls one of the start methods, which build the
 * device, the core and its overlay and connect the scene through the view; frame then renders and
 * presents. Results are read back as pixels, log texts or, on the recording backend, transcript
 * lines since the last mark. The other helpers need a successful start, because the device and the
 * core do not exist before it.
 */
#pragma once

#include "core/config/IniFile.h"
#include "core/paths/AppPaths.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/recording/RecordingDevice.h"
#include "platform/gfx/recording/RecordingFactory.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/RenderListScene.h"
#include "render/texture/DXTextureHandler.h"
#include "support/LogCapture.h"
#include "ui/GuiSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::test {

// A scene that draws nothing of its own; its sky pass runs what the test gives it.
class StandInScene : public RenderListScene {
public:
    void renderSky(bool) override
    {
        // The hook is empty until a test sets it, and calling an empty std::function throws.
        if (sky)
            sky();
    }
    std::function<void()> sky;
};

// A render core on a render device of the given backend, with the shader package beside a
// temporary program and a stand-in scene seen by a camera in the game mode.
class RenderCoreRig {
public:
    RenderCoreRig() { paths.setupFor(folder.engine("quenmire.exe"), ""); }

    // The recording backend's shader-model-2 card.
    bool startRecording(VideoSettings row, bool shaders = true)
    {
        auto owned = std::make_unique<gfx::RecordingFactory>(
            std::vector<gfx::AdapterDescription>{gfx::AdapterDescription::shaderModel2Card()});
        // The raw pointer is taken before ownership is handed on to the device; it stays valid as
        // long as the device keeps the factory.
        recordingFactory = owned.get();
        return start(std::move(owned), row, shaders);
    }

    bool start(std::unique_ptr<gfx::DeviceFactory> factory, VideoSettings row, bool shaders)
    {
        device = std::make_unique<RenderDevice>(std::move(factory));
        device->setFramePacing(false);
        core = std::make_unique<RenderCore>(*device);
        core->setOverlay(std::make_unique<GuiSystem>(core.get()));
        if (shaders) {
            // The package has to be in place before the core is given the paths. copy_file throws
            // when the target already exists, so a rig can be started with shaders once.
            std::filesystem::copy_file(QM_BINARY_DIR "/bin/shaders.0035", folder.native("shaders.0035"));
            core->attachShaders(paths);
        }
        if (!device->connect())
            return false;
        device->current() = row;
        if (!device->createDevice())
            return false;
        IniFile config;
        if (!core->initForDevice() || !core->initResources(config) || !core->allocateRenderObjects())
            return false;
        view.scene = &scene;
        view.cameraMode = 1;
        // The lambda returns a copy of view at each call, so a test changes what the next frame
        // shows by assigning to the public member.
        core->setViewSource([this] { return view; });
        return true;
    }

    ~RenderCoreRig()
    {
        // The scene is declared after the core and would be destroyed before it, so the core is
        // shut down and freed here, while the scene, the view and the device still exist. It is
        // null if no start was made.
        if (core)
            core->shutdown();
        core.reset();
    }

    // One frame with post-processing on, presented.
    bool frame()
    {
        core->setPostProcessingState(1);
        // The present runs even when the frame failed, and the answer is the frame's, not the
        // present's.
        const bool ok = core->renderFrame();
        device->endSceneAndPresent();
        return ok;
    }

    // The overlay's item of that name, or null.
    StillFrameDataItem* overlayItem(const char* name)
    {
        return static_cast<GuiSystem&>(core->overlay()).stillFrames().find(name);
    }

    gfx::Device& gfxDevice() { return *device->device(); }
    gfx::RecordingDevice& recording() { return static_cast<gfx::RecordingDevice&>(gfxDevice()); }
    DXTextureHandler* handler(const char* name) { return core->textures().find(name); }
    gfx::Texture* textureOf(const char* name)
    {
        DXTextureHandler* h = handler(name);
        return h ? static_cast<gfx::Texture*>(h->texture()) : nullptr;
    }

    // Level 0 of a render target, read back as 0xAARRGGBB words; empty when it has none.
    std::vector<uint32_t> readBack(const char* name, uint32_t& width, uint32_t& height)
    {
        gfx::Texture* texture = textureOf(name);
        gfx::SurfaceDesc desc;
        gfx::Surface* level = nullptr;
        if (!texture || gfx::failed(texture->getLevelDesc(0, desc)) || gfx::failed(texture->getSurfaceLevel(0, level)))
            return {};
        return readSurface(level, desc, width, height);
    }
    // The back buffer as the frame left it (read before the present).
    std::vector<uint32_t> readBackBuffer(uint32_t& width, uint32_t& height)
    {
        gfx::Surface* back = nullptr;
        if (gfx::failed(gfxDevice().getBackBuffer(0, 0, back)) || !back)
            return {};
        return readSurface(back, back->desc(), width, height);
    }
    std::vector<uint32_t> readSurface(gfx::Surface* level, const gfx::SurfaceDesc& desc, uint32_t& width,
                                      uint32_t& height)
    {
        // The sizes are set before the first step that can fail, so a caller must test the result
        // for emptiness and not the sizes.
        width = desc.width;
        height = desc.height;
        gfx::Ref<gfx::Surface> copy;
        // Render target data can be read only into a system-memory surface of the same size and
        // format, hence the copy.
        if (gfx::failed(gfxDevice().createOffscreenPlainSurface(width, height, desc.format, gfx::Pool::SystemMem, copy)) ||
            gfx::failed(gfxDevice().getRenderTargetData(level, copy.get())))
            return {};
        std::vector<uint32_t> pixels(size_t(width) * height);
        gfx::LockedRect locked;
        if (gfx::failed(copy->lockRect(locked, nullptr, gfx::lock::ReadOnly)))
            return {};
        // Rows are copied one by one because the pitch may exceed width * 4 bytes. The fixed 4
        // bytes per pixel require a 32-bit format.
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(&pixels[size_t(y) * width], static_cast<const uint8_t*>(locked.bits) + y * uint32_t(locked.pitch),
                        size_t(width) * 4);
        copy->unlockRect();
        return pixels;
    }

    // Log texts containing `part`, in order.
    std::vector<std::string> textsWith(const std::string& part) const
    {
        std::vector<std::string> out;
        for (const std::string& t : log.texts())
            if (t.find(part) != std::string::npos)
                out.push_back(t);
        return out;
    }
    bool logged(const std::string& text) const
    {
        const auto all = log.texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // Transcript lines since the mark whose call is named.
    void mark() { mark_ = recordingFactory->transcript().count(); }
    std::vector<std::string> calls(const std::string& name) const
    {
        std::vector<std::string> out;
        // The added parenthesis makes this a match on the whole name of the call and not on a
        // prefix of it.
        for (const std::string& line : recordingFactory->transcript().since(mark_))
            if (line.rfind(name + "(", 0) == 0)
                out.push_back(line);
        return out;
    }

    LogCapture log;
    TempFolder folder;
    AppPaths paths;
    // Owned by the device; null unless startRecording was used, so mark and calls depend on that
    // start.
    gfx::RecordingFactory* recordingFactory = nullptr;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderCore> core;
    StandInScene scene;
    FrameView view;

private:
    size_t mark_ = 0;
};

} // namespace qm::test
