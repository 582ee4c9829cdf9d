#pragma once

#include <cstdint>

namespace qm {

class DataStream;
struct FrameTimeStep;

// Input devices and the virtual buttons.
// Seam: no devices; its part of a save is empty.
class InputManager {
public:
    bool init();
    void update(const FrameTimeStep& frame);
    // Bytes written or read, or a negative stream result.
    int32_t write(DataStream& stream);
    int32_t read(DataStream& stream);
    void shutdown();

private:
    bool initialized_ = false;
};

} // namespace qm
