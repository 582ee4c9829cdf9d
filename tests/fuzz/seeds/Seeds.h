#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {
class MemoryStream;
}

namespace qm::fuzz {

// Where the seed writers put their files: <folder>/<harness>/<name>.
class Seeds {
public:
    explicit Seeds(std::string folder) : folder_(std::move(folder)) {}

    void put(std::string_view harness, std::string_view name, std::span<const std::uint8_t> bytes);
    void put(std::string_view harness, std::string_view name, std::string_view text);
    bool failed() const { return failed_; }
    // Notes a writer that could not make its seed: the run then fails.
    void fail(std::string_view what);

private:
    std::string folder_;
    bool failed_ = false;
};

// Each writes the seeds of its harnesses with the engine's writers.
void writeCoreSeeds(Seeds& seeds);
void writeResourceSeeds(Seeds& seeds);
void writeScriptSeeds(Seeds& seeds);
void writeObjectSeeds(Seeds& seeds);
void writeGfxSeeds(Seeds& seeds);
void writePhysicsSeeds(Seeds& seeds);
void writeMovieSeeds(Seeds& seeds);
void writeModelSeeds(Seeds& seeds);
void writeGridSeeds(Seeds& seeds);
void writeControlSeeds(Seeds& seeds);
void writeFontSeeds(Seeds& seeds);
void writePhysicsDataSeeds(Seeds& seeds);
void writeShaderSeeds(Seeds& seeds);
void writeSceneSeeds(Seeds& seeds);
void writeAnimationSeeds(Seeds& seeds);
void writeSpeechSeeds(Seeds& seeds);
void writeInputSeeds(Seeds& seeds);
void writeParticleSeeds(Seeds& seeds);
void writeGameSeeds(Seeds& seeds);
void writeScreenActionSeeds(Seeds& seeds);
void writeCameraSeeds(Seeds& seeds);
void writeDialogSeeds(Seeds& seeds);
void writeDialogStateSeeds(Seeds& seeds);
// The option readers, still frames, light sets and ambient sounds.
void writeReaderSeeds(Seeds& seeds);
// Material descriptions, texture handles, single scene records and a sound's state.
void writeRecordSeeds(Seeds& seeds);

// The bytes a memory stream holds.
std::vector<std::uint8_t> bytesOf(MemoryStream& stream);

} // namespace qm::fuzz
