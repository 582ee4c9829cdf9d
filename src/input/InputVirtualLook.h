#pragma once

#include <cstdint>

namespace qm {

struct InputSetup;
class StreamReader;
class StreamWriter;

// Sums of mouse-look motion and wheel between two frames, scaled by the look speeds.
class InputVirtualLook {
public:
    static constexpr int32_t kSavedSize = 13;

    explicit InputVirtualLook(const InputSetup& setup) : setup_(&setup) {}

    void add(float dx, float dy);
    void addWheel(float dz);
    void clear() { dx = dy = dz = 0.0f; }

    void write(StreamWriter& out) const;
    void read(StreamReader& in);

    bool active = false;
    float dx = 0.0f;
    float dy = 0.0f;
    float dz = 0.0f;

private:
    const InputSetup* setup_;
};

} // namespace qm
