#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sound/FrameCarry.h"
#include "platform/sound/Output.h"

namespace qm::sound {

// The test backend: mixes only when the test steps its clock, and keeps every mixed frame
// (16-bit stereo, interleaved) for comparison. It also writes a transcript of the device's
// calls and can make chosen calls fail. The test thread steps and reads it; the device's calls
// may come from any thread.
class MemoryOutput final : public Output {
public:
    explicit MemoryOutput(std::uint32_t rate = 44100);
    ~MemoryOutput() override;

    const char* name() const override { return "memory"; }
    Result open() override;
    std::uint32_t rate() const override { return rate_; }
    DeviceCaps caps() const override;
    void start(std::shared_ptr<Mixer> mixer) override;
    // The program's frame clock: mixes that much more (at most a second), keeping no samples
    // but writing them to the capture file when there is one.
    void advance(double seconds) override;
    // From now on what advance() mixes is appended to the file (16-bit stereo, interleaved,
    // little-endian, no header), for a program test to hear; false when it cannot be made.
    bool captureTo(const std::string& path);
    bool framed() const override { return true; }

    // What getCaps reports; software caps unless set.
    void setCaps(const DeviceCaps& caps);
    // The next `count` calls named `call` answer `result` without running. A call is named by
    // its transcript line up to the first blank ("device.setCooperativeLevel"), or by the part
    // after its object ("lock" for any buffer's lock); "open" is the device's creation.
    void failNext(const std::string& call, Result result, std::uint32_t count = 1);

    // Mixes `frames` more frames, as the device's clock advancing.
    void step(std::uint32_t frames);
    // Mixes the frames of `ms` more milliseconds, carrying the remainder to the next step.
    void stepMilliseconds(std::uint32_t ms);
    std::uint64_t framesMixed() const;
    std::vector<std::int16_t> samples() const;
    void clearSamples();

    // Every buffer is lost, as when another program takes the device.
    void loseBuffers();

    // One line per call ("buffer1.play 1"), in order: the newest kKeptLines at most, so that
    // a long run keeps a bounded transcript.
    static constexpr std::size_t kKeptLines = 65536;
    std::vector<std::string> transcript() const;
    void clearTranscript();

private:
    Result answer(const std::string& call);

    struct Failure {
        std::string call;
        Result result;
        std::uint32_t count;
    };

    std::uint32_t rate_;
    std::shared_ptr<Mixer> mixer_;
    mutable std::mutex mutex_; // guards everything below
    DeviceCaps caps_;
    std::vector<Failure> failures_;
    std::vector<std::string> transcript_;
    std::vector<std::int16_t> samples_;
    std::uint64_t frames_ = 0;
    std::uint64_t carry_ = 0; // milliseconds × rate not yet turned into frames
    FrameCarry advanced_; // frames of advanced time not mixed yet
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> capture_{nullptr, std::fclose};
};

} // namespace qm::sound
