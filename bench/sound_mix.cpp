// The software mixer: one audio block of many playing voices, as the audio thread mixes it.
#include "platform/sound/Device.h"
#include "platform/sound/memory/MemoryOutput.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace qm::sound;

void mixBlock(benchmark::State& state)
{
    auto memory = std::make_unique<MemoryOutput>(44100);
    MemoryOutput* output = memory.get();
    std::unique_ptr<Device> device;
    createDevice(std::move(memory), device);
    std::vector<std::unique_ptr<Buffer>> buffers;
    for (int i = 0; i < state.range(0); ++i) {
        // Half the voices are 3D effects at 22050 Hz, half stereo at the mix rate.
        const bool effect = i % 2 == 0;
        BufferDesc desc;
        desc.flags = effect ? 0x10090 : 0x10080;
        desc.format = effect ? pcmFormat(1, 22050, 16) : pcmFormat(2, 44100, 16);
        desc.bufferBytes = desc.format->avgBytesPerSec;
        std::unique_ptr<Buffer> buffer;
        device->createBuffer(desc, buffer);
        buffer->play(play::Looping);
        buffers.push_back(std::move(buffer));
    }
    for (auto _ : state) {
        output->step(1024);
        output->clearSamples();
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(mixBlock)->Arg(8)->Arg(32);

} // namespace

BENCHMARK_MAIN();
