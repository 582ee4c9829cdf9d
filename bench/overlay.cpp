// 300 plain image items drawn a frame through the overlay, and the same 300 textured quads
// with the same states straight through the graphics layer, on the recording backend. The
// ratio of the two is the overlay's own cost; the goal is at most 1.5.
#include "ImageMaker.h"
#include "core/config/IniFile.h"
#include "platform/gfx/Device.h"
#include "platform/os/NativePath.h"
#include "platform/gfx/recording/RecordingFactory.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/SplashImage.h"
#include "ui/GuiSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace qm;

constexpr int kItems = 300;

struct Rig {
    Rig()
    {
        folder = std::filesystem::temp_directory_path() / ("qm-bench-overlay-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        image::Texels t;
        t.width = t.height = 16;
        std::vector<uint8_t> bytes;
        image::makeDds("a8r8g8b8", t, 1, false, bytes);
        image::writeFile((folder / "splash_screen.dds").string(), bytes);
        device = std::make_unique<RenderDevice>(std::make_unique<gfx::RecordingFactory>(
            std::vector<gfx::AdapterDescription>{gfx::AdapterDescription::shaderModel2Card()}));
        device->setFramePacing(false);
        core = std::make_unique<RenderCore>(*device);
        auto owned = std::make_unique<GuiSystem>(core.get());
        gui = owned.get();
        core->setOverlay(std::move(owned));
        IniFile config;
        device->connect();
        device->current() = VideoSettings{};
        ok = device->createDevice() && core->initForDevice() && core->initResources(config) &&
             core->allocateRenderObjects();
        registerSplashImage(core->textures(), "splash_screen.dds", os::fromNativePath(folder.string()));
        for (int i = 0; i < kItems && ok; ++i) {
            StillFrameDataItem* item = gui->stillFrames().create(("item" + std::to_string(i)).c_str());
            ok = item->setTexture("splash_screen", 0, false, false);
            item->setRect(float(i % 20) * 50.0f, float(i / 20) * 50.0f, 48.0f, 48.0f);
        }
    }
    ~Rig()
    {
        core->shutdown();
        core.reset();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderCore> core;
    GuiSystem* gui = nullptr;
    bool ok = false;
};

Rig& rig()
{
    static Rig r;
    return r;
}

double overlayNanos = 0, directNanos = 0;

void BM_Overlay(benchmark::State& state)
{
    Rig& r = rig();
    if (!r.ok) {
        state.SkipWithError("overlay rig did not start");
        return;
    }
    gfx::Device& d = *r.device->device();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        d.beginScene();
        r.gui->render();
        d.endScene();
    }
    overlayNanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                   double(state.iterations());
}

// The same quads with the states the overlay sets for a plain item.
void BM_Direct(benchmark::State& state)
{
    Rig& r = rig();
    gfx::Device& d = *r.device->device();
    gfx::BaseTexture* texture = r.core->textures().find("splash_screen")->texture();
    StillFrameRenderer renderer(*r.core);
    renderer.createVertexBuffer();
    ItemDrawState s;
    s.image = r.core->textures().find("splash_screen");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        d.beginScene();
        renderer.begin();
        for (int i = 0; i < kItems; ++i) {
            renderer.setItemStates(s);
            d.setTexture(0, texture);
            ItemMatrix world = ItemMatrix::scale(48, 48) * ItemMatrix::translate(float(i % 20) * 50 + 24,
                                                                                  float(i / 20) * 50 + 24);
            renderer.drawQuad(world, 0xFF7F7F7Fu);
        }
        renderer.end();
        d.endScene();
    }
    directNanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                  double(state.iterations());
    if (overlayNanos > 0 && directNanos > 0)
        state.counters["overlay_over_direct"] = overlayNanos / directNanos;
}

BENCHMARK(BM_Overlay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Direct)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (overlayNanos > 0 && directNanos > 0)
        std::printf("overlay / direct: %.2f (goal: at most 1.5)\n", overlayNanos / directNanos);
    return 0;
}
