#pragma once

#include "OggReference.h"
#include "audio/SoundFiles.h"
#include "audio/SoundSystem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qm {
class Sound;
class SoundSource;
class SoundThread;
namespace sound {
class MemoryOutput;
}
} // namespace qm

namespace qm::test {

// Sound files held in memory, by kind and name.
class MemorySoundFiles final : public SoundFiles {
public:
    void add(const std::string& kind, const std::string& name, std::vector<uint8_t> bytes);
    bool exists(const char* kind, const char* name) override;
    uint32_t countWithPrefix(const char* kind, const char* prefix) override;
    bool load(const char* kind, const char* name, MemoryStream& out) override;

private:
    std::map<std::pair<std::string, std::string>, std::vector<uint8_t>> files_;
};

// An Ogg Vorbis file made by qm-ogg with these arguments ("--seconds 10 --channels 2").
std::vector<uint8_t> makeOgg(const std::string& arguments);

// A sound system on a memory output, without the streaming thread: the test runs the
// streaming cycles itself between steps of the output's clock.
class AudioFixture : public ::testing::Test {
protected:
    AudioFixture();
    ~AudioFixture() override;

    bool start();
    SoundSource& source(int32_t channel, const std::string& name);
    // A thread of the named source with an allocated buffer, or null. A sound of the test
    // is its source's instance, so that streaming cycles serve it.
    SoundThread* thread(int32_t channel, const std::string& name, bool is3D = false);
    // The output advances by ms, the world clock with it, then one streaming cycle runs.
    void cycle(uint32_t ms);
    void cycles(uint32_t count, uint32_t ms = 50)
    {
        for (uint32_t i = 0; i < count; ++i)
            cycle(ms);
    }
    bool logged(const std::string& text) const;
    size_t countLogged(const std::string& text) const;
    size_t countTranscript(const std::string& part) const;

    LogCapture log;
    std::shared_ptr<MemorySoundFiles> files = std::make_shared<MemorySoundFiles>();
    sound::MemoryOutput* output = nullptr;
    std::function<void(sound::MemoryOutput&)> prepareOutput;
    std::unique_ptr<SoundSystem> system = std::make_unique<SoundSystem>();
    double worldTime = 0.0;
    std::vector<std::unique_ptr<Sound>> sounds;
};

} // namespace qm::test
