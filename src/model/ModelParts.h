#pragma once

#include "core/math/Pose.h"

#include <cstdint>
#include <string>

namespace qm {

class StreamReader;
class StreamWriter;

// A particle effect hung on a model (444 bytes stored): names of 128 bytes, local pose, size.
struct ParticleLink {
    static constexpr uint64_t kBytes = 444;

    std::string name;
    std::string particle;
    std::string bone;
    Pose local;
    Vector3 size;

    // Names are lower-cased.
    void read(StreamReader& in);
    void write(StreamWriter& out) const;
};

// A place where the player can act on a model.
struct KzActionZone {
    static constexpr uint64_t kMinBytes = 2 + 48 + 12 + 12 + 2;

    std::string name;
    Pose action2parent;
    Vector3 size;
    Vector3 spot2action;
    std::string bone;

    void read(StreamReader& in);
    void write(StreamWriter& out) const;
};

} // namespace qm
