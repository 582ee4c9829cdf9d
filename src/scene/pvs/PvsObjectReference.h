#pragma once

#include <cstdint>
#include <string>

namespace qm {

class StreamReader;
class StreamWriter;

// An object named by the visibility block: the registration index it was last seen
// with (-1 for none) and the object's name. Stored as 132 bytes: i32, char[128].
struct PvsObjectReference {
    static constexpr int32_t kStoredSize = 132;

    int32_t index = -1;
    std::string name;

    void read(StreamReader& in);
    void write(StreamWriter& out) const;
};

} // namespace qm
