// The save record of a character's animation state: what was read keeps every state value
// in range and writes out again to the same bytes.
#include "ModelStateWorld.h"
#include "animation/AnimCtrlRulesManager.h"
#include "animation/AnimCtrlState.h"
#include "core/log/Log.h"
#include "objects/ObjectRepository.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Loads a record into an animation state, checks its five values, then saves, loads into a second
// state and saves again. The log and repository are set up for each input and unset at the end,
// while the world and rules are built once and serve every later input. A record that fails to
// load goes straight to that teardown.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 12)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    static qm::fuzz::ModelStateWorld world;
    static qm::AnimCtrlRulesManager rules(world.db, world.context);
    qm::ObjectRepository repository;
    qm::ObjectRepository::setCurrent(&repository);
    {
        std::unique_ptr<qm::Model> model = world.model("guard");
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        qm::AnimCtrlState state(*model, rules);
        const int32_t read = state.load(in);
        if (read >= 0) {
            // Inclusive upper bounds by field index: field 3 may hold 0 to 13, and 14 or -1
            // aborts.
            const int32_t limits[] = {2, 6, 8, 13, 2};
            for (size_t f = 0; f < 5; ++f) {
                const int32_t v = state.value(qm::AnimCtrlState::Field(f));
                if (v < 0 || v > limits[f])
                    std::abort();
            }
            qm::MemoryStream out(true);
            if (state.save(out) != read)
                std::abort();
            qm::MemoryStream back(out.data(), read);
            qm::AnimCtrlState copy(*model, rules);
            qm::MemoryStream again(true);
            // The second save is compared with the first, not with the input, of which only the
            // length must match.
            if (copy.load(back) != read || copy.save(again) != read || std::memcmp(again.data(), out.data(), size_t(read)))
                std::abort();
        }
    }
    qm::ObjectRepository::setCurrent(nullptr);
    qm::Log::setCurrent(nullptr);
    return 0;
}
