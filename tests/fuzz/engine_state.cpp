// A save file restored by the whole engine as the game restores one: the container checks,
// then the engine state read section by section (engine flags, session, quest logic, script
// host, input, time, variables, physics image, objects) and the loaded scene brought back,
// on the demo room the engine entered once for the run. A restore that succeeded plays a
// frame of the restored game. The mutator changes the state inside the container and makes
// the container whole again, so mutations reach the sections.
#include "SaveStateMutator.h"
#include "script/ScriptReleaseQueue.h"
#include "support/EngineStateWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" const long long qmBuildTime = 0;

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

qm::test::EngineStateWorld& world()
{
    // Released at exit, before the engine object itself.
    static qm::test::EngineStateWorld made;
    return made;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qm::test::EngineStateWorld& w = world();
    if (!w.enterRoom()) {
        std::fprintf(stderr, "engine_state: the engine did not start on the demo data beside the program\n");
        std::exit(1);
    }
    // QM_FUZZ_SEEDS=<folder>: two saves of the room, as the game writes them, and the second
    // with the room's members outside the room's lists, as a broken save can have them, seed
    // the run.
    if (const char* seeds = std::getenv("QM_FUZZ_SEEDS")) {
        w.frames(30);
        const std::vector<uint8_t> entered = w.save("fuzz_entered");
        w.frames(240);
        const std::vector<uint8_t> walked = w.save("fuzz_walked");
        const std::vector<uint8_t> unlisted = w.saveUnlisted("fuzz_unlisted");
        if (entered.empty() || walked.empty() || unlisted.empty()) {
            std::fprintf(stderr, "engine_state: the engine did not save the room\n");
            std::exit(1);
        }
        std::filesystem::create_directories(seeds);
        const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
            std::ofstream(std::string(seeds) + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        };
        write("entered", entered);
        write("walked", walked);
        write("unlisted", unlisted);
    }
    // The run keeps no log file and no growing record list.
    w.engine.log->setEnabled(false);
    w.engine.log->limitRecords(256);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int)
{
    const size_t mutated = qm::fuzz::mutateSaveState(data, size, maxSize, LLVMFuzzerMutate);
    return mutated > 0 ? mutated : LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    qm::test::EngineStateWorld& w = world();
    if (w.restore({data, size}))
        w.frames(1);
    else
        qm::ScriptReleaseQueue::drain(); // what the restore released, as the next frame would
    w.engine.log->clear();
    return 0;
}
