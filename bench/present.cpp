// Frames cleared and presented on the OpenGL backend in a hidden 1024x768 window, headless:
// the cost of a present through the gamma ramp (one that leaves values as they are and one
// that changes them), after a frame that keeps the driver busy, of a source rectangle
// stretched over the window, and of a present followed by a read of the front buffer. Many frames run, so a driver that draws in the background
// is timed at the pace it keeps.
#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceFactory.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace qm::gfx;

constexpr std::uint32_t kWidth = 1024;
constexpr std::uint32_t kHeight = 768;

GammaRamp ramp(double exponent)
{
    GammaRamp r;
    for (int i = 0; i < 256; ++i)
        r.red[i] = r.green[i] = r.blue[i] = static_cast<std::uint16_t>(std::pow(i / 255.0, exponent) * 65535.0);
    return r;
}

struct Rig {
    Rig()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        factory = createDeviceFactory("opengl");
        PresentParameters params;
        params.backBufferWidth = kWidth;
        params.backBufferHeight = kHeight;
        params.backBufferFormat = Format::X8R8G8B8;
        params.windowed = true;
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = Format::D24S8;
        params.presentationInterval = interval::Immediate;
        ok = factory && factory->createDevice(0, DeviceType::Hal, nullptr, createflag::HardwareVertexProcessing, params,
                                              device) == Result::Ok;
        ok = ok && device->createOffscreenPlainSurface(kWidth, kHeight, Format::X8R8G8B8, Pool::SystemMem, front) == Result::Ok;
        if (!ok)
            std::fprintf(stderr, "no OpenGL device could be made\n");
    }

    // `layers` whole-target clears stand for a frame's drawing, which the driver may still be
    // doing when the present comes.
    bool frame(std::uint32_t color, const Rect* source, int layers)
    {
        bool ok = device->clear({}, clearflag::Target | clearflag::ZBuffer, color, 1.0f, 0) == Result::Ok;
        // All but a column: a clear of a whole target would let the driver drop what went before.
        const Rect most{0, 0, static_cast<std::int32_t>(kWidth) - 1, static_cast<std::int32_t>(kHeight)};
        for (int i = 1; i < layers && ok; ++i)
            ok = device->clear({&most, 1}, clearflag::Target, color + static_cast<std::uint32_t>(i), 1.0f, 0) == Result::Ok;
        return ok && device->present(source, nullptr) == Result::Ok;
    }

    std::unique_ptr<DeviceFactory> factory;
    std::unique_ptr<Device> device;
    Ref<Surface> front;
    bool ok = false;
};

Rig& rig()
{
    static Rig r;
    return r;
}

void run(benchmark::State& state, const GammaRamp& gamma, const Rect* source, bool readFront, int layers = 1)
{
    Rig& r = rig();
    if (!r.ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    r.device->setGammaRamp(0, 0, gamma);
    std::uint32_t color = 0xFF204060;
    for (auto _ : state) {
        color ^= 0x00010101;
        if (!r.frame(color, source, layers) || (readFront && r.device->getFrontBufferData(0, r.front.get()) != Result::Ok)) {
            state.SkipWithError("a frame failed");
            return;
        }
    }
}

void BM_PresentAsIs(benchmark::State& state)
{
    run(state, ramp(1.0), nullptr, false);
}

void BM_PresentThroughRamp(benchmark::State& state)
{
    run(state, ramp(0.6), nullptr, false);
}

void BM_PresentAfterAFullFrame(benchmark::State& state)
{
    run(state, ramp(0.6), nullptr, false, 40);
}

void BM_PresentStretched(benchmark::State& state)
{
    const Rect source{0, 0, 800, 600};
    run(state, ramp(0.6), &source, false);
}

void BM_PresentAndReadFront(benchmark::State& state)
{
    run(state, ramp(0.6), nullptr, true);
}

} // namespace

BENCHMARK(BM_PresentAsIs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentThroughRamp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentAfterAFullFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentStretched)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentAndReadFront)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
