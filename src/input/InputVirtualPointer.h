#pragma once

#include "script/ScriptReferable.h"

#include <cstdint>

namespace qm {

class DataStream;
struct InputSetup;
class StreamReader;
class StreamWriter;

// The virtual cursor in the 1024 x 768 virtual screen (script class "InputCursor").
class InputVirtualPointer : public ScriptReferable<InputVirtualPointer> {
public:
    static constexpr const char* kClassName = "InputCursor";
    static constexpr int32_t kSavedSize = 25;

    explicit InputVirtualPointer(const InputSetup& setup) : setup_(&setup) {}

    // Device motion, scaled by the cursor speeds; only while active.
    void move(float dx, float dy);
    void set(float x, float y);
    // Whether the position and its limits are all finite numbers.
    bool finite() const;
    void resetLimit();
    // The minima first, then the maxima: crossed limits leave the maxima.
    void clamp();

    void write(StreamWriter& out) const;
    void read(StreamReader& in);

    bool active = false;
    float x = 100.0f;
    float y = 100.0f;
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 1024.0f;
    float maxY = 768.0f;

private:
    const InputSetup* setup_;
};

} // namespace qm
