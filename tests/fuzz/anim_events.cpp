// The ".events" text of an animation: every event kept has a text of at most 127 characters
// that starts above the space and holds no control character.
#include "FuzzSupport.h"
#include "animation/AnimationEvent.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    std::vector<qm::AnimationEvent> events;
    qm::parseAnimationEvents(std::string_view(reinterpret_cast<const char*>(data), size), events);
    for (const qm::AnimationEvent& e : events) {
        if (e.text.empty() || e.text.size() > 127 || e.text[0] == ' ' || e.enter < 0 || e.leave < 0)
            std::abort();
        for (char c : e.text) {
            if (static_cast<signed char>(c) < ' ')
                std::abort();
        }
    }
    return 0;
}
