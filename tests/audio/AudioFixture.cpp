/*
 * Lets tests drive a sound system by hand over sound files and an output that live in memory. The
 * constructor attaches the services, and the system later calls the factory among them, which sets
 * the output pointer. cycle() and countTranscript() use that pointer unchecked, so the output must
 * exist before they are called.
 */
#include "AudioFixture.h"

#include "audio/Sound.h"
#include "audio/SoundPackages.h"
#include "audio/SoundSource.h"
#include "audio/SoundThread.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "platform/sound/memory/MemoryOutput.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qm::test {

void MemorySoundFiles::add(const std::string& kind, const std::string& name, std::vector<uint8_t> bytes)
{
    files_[{kind, name}] = std::move(bytes);
}

bool MemorySoundFiles::exists(const char* kind, const char* name)
{
    return files_.count({kind, name}) != 0;
}

uint32_t MemorySoundFiles::countWithPrefix(const char* kind, const char* prefix)
{
    uint32_t n = 0;
    // rfind with position 0 matches at the start of the name only, so an empty prefix counts every
    // file of the kind.
    for (const auto& [key, bytes] : files_)
        n += key.first == kind && key.second.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

bool MemorySoundFiles::load(const char* kind, const char* name, MemoryStream& out)
{
    // Released before the lookup, so that a miss does not leave the caller with earlier contents.
    out.release();
    auto at = files_.find({kind, name});
    if (at == files_.end())
        return false;
    out.write(at->second.data(), int32_t(at->second.size()));
    out.setPosition(0);
    return true;
}

std::vector<uint8_t> makeOgg(const std::string& arguments)
{
    TempFolder folder;
    const std::string path = folder.native("sound.ogg");
    const std::string command = std::string(QM_BINARY_DIR) + "/bin/qm-ogg " + arguments + " " + path;
    if (std::system(command.c_str()) != 0)
        return {};
    // The file has to be read before folder goes out of scope. A failed tool run gives an empty
    // vector instead.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

AudioFixture::AudioFixture()
{
    SoundServices services;
    services.createOutput = [this] {
        auto memory = std::make_unique<sound::MemoryOutput>();
        // The system takes ownership below; the fixture keeps a bare pointer for stepping the
        // clock and reading the transcript. prepareOutput is looked at only now, so a test can set
        // it after construction.
        output = memory.get();
        if (prepareOutput)
            prepareOutput(*memory);
        return std::unique_ptr<sound::Output>(std::move(memory));
    };
    services.files = files;
    services.streamingThread = false;
    system->attach(std::move(services));
}

AudioFixture::~AudioFixture()
{
    // Sounds go while the system they came from still exists.
    sounds.clear();
    system.reset();
}

bool AudioFixture::start()
{
    return system->start();
}

SoundSource& AudioFixture::source(int32_t channel, const std::string& name)
{
    return *system->packages().findOrCreateSource(channel, name.c_str());
}

SoundThread* AudioFixture::thread(int32_t channel, const std::string& name, bool is3D)
{
    SoundSource& s = source(channel, name);
    if (auto sound = s.createSound(0, name.c_str(), true))
        sounds.push_back(std::move(sound));
    return s.createThread(is3D, 0.0);
}

void AudioFixture::cycle(uint32_t ms)
{
    // The output plays first, so the streaming cycle that follows sees the new position and world
    // time.
    output->stepMilliseconds(ms);
    worldTime += ms / 1000.0;
    FrameTimeStep step;
    step.world.time = worldTime;
    system->packages().update(step);
}

bool AudioFixture::logged(const std::string& text) const
{
    return countLogged(text) > 0;
}

size_t AudioFixture::countLogged(const std::string& text) const
{
    const auto texts = log.texts();
    // Whole texts are compared here, while countTranscript() accepts a part of a line and counts
    // such a line once.
    return size_t(std::count(texts.begin(), texts.end(), text));
}

size_t AudioFixture::countTranscript(const std::string& part) const
{
    size_t n = 0;
    for (const std::string& line : output->transcript())
        n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

} // namespace qm::test
