// fuzz_seeds FOLDER: writes the first inputs of every harness, made by the engine's own
// writers, into FOLDER/<harness>/. scripts/fuzz adds what the tools make.
#include "Seeds.h"
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace qm::fuzz {

// Stores seeds as files and runs the writers in turn. Writers build data in a MemoryStream, copy
// it out with bytesOf and pass it to put, which creates FOLDER/<harness>/ and replaces a file of
// the same name. A failure sets a flag that is not cleared again, so later writers still run and
// main turns the flag into the exit code.
void Seeds::put(std::string_view harness, std::string_view name, std::span<const std::uint8_t> bytes)
{
    const std::filesystem::path folder = std::filesystem::path(folder_) / harness;
    // With an error_code the call does not throw; a folder that could not be made shows up below
    // as a stream that failed to open.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        fail(std::string(harness) + "/" + std::string(name) + ": cannot write");
}

// Views the characters as bytes and forwards them; the size excludes a literal's terminating zero.
void Seeds::put(std::string_view harness, std::string_view name, std::string_view text)
{
    put(harness, name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void Seeds::fail(std::string_view what)
{
    // The length is passed because a string_view need not end in a zero.
    std::fprintf(stderr, "fuzz_seeds: %.*s\n", int(what.size()), what.data());
    failed_ = true;
}

std::vector<std::uint8_t> bytesOf(MemoryStream& stream)
{
    // A stream without a buffer gives an empty vector, which put stores as an empty file.
    return stream.data() ? std::vector<std::uint8_t>(stream.data(), stream.data() + stream.size())
                         : std::vector<std::uint8_t>();
}

} // namespace qm::fuzz

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    // Lives until main returns, so it spans all the writers.
    qm::fuzz::QuietLog log;
    qm::fuzz::Seeds seeds(argv[1]);
    qm::fuzz::writeCoreSeeds(seeds);
    qm::fuzz::writeResourceSeeds(seeds);
    qm::fuzz::writeScriptSeeds(seeds);
    qm::fuzz::writeObjectSeeds(seeds);
    qm::fuzz::writeGfxSeeds(seeds);
    qm::fuzz::writePhysicsSeeds(seeds);
    qm::fuzz::writeMovieSeeds(seeds);
    qm::fuzz::writeModelSeeds(seeds);
    qm::fuzz::writeGridSeeds(seeds);
    qm::fuzz::writeControlSeeds(seeds);
    qm::fuzz::writeFontSeeds(seeds);
    qm::fuzz::writePhysicsDataSeeds(seeds);
    qm::fuzz::writeShaderSeeds(seeds);
    qm::fuzz::writeSceneSeeds(seeds);
    qm::fuzz::writeAnimationSeeds(seeds);
    qm::fuzz::writeSpeechSeeds(seeds);
    qm::fuzz::writeInputSeeds(seeds);
    qm::fuzz::writeParticleSeeds(seeds);
    qm::fuzz::writeGameSeeds(seeds);
    qm::fuzz::writeScreenActionSeeds(seeds);
    qm::fuzz::writeCameraSeeds(seeds);
    qm::fuzz::writeDialogSeeds(seeds);
    qm::fuzz::writeDialogStateSeeds(seeds);
    // The option readers, still frames, light sets and ambient sounds.
    qm::fuzz::writeReaderSeeds(seeds);
    qm::fuzz::writeRecordSeeds(seeds);
    // Exit code 1 means a seed failed, 2 above means wrong arguments.
    return seeds.failed() ? 1 : 0;
}
