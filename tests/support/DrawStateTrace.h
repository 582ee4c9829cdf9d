#pragma once

#include <map>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace qm::test {

// What the device held at one draw of a recording transcript: the draw call and, by place
// ("setRenderState(CULLMODE", "setTexture(0", "setTransform(World"), the value the last
// accepted call left there. Device objects are named by the call that made them, so that the
// same things drawn on a new device compare equal.
struct DrawState {
    std::string draw;
    std::map<std::string, std::string> places;

    bool operator==(const DrawState&) const = default;
    // The first place where the two differ, for a message; empty when none does.
    std::string firstDifference(const DrawState& other) const;
};

// The draw call alone (the places are many): failures name the place with firstDifference.
inline void PrintTo(const DrawState& state, std::ostream* out)
{
    *out << state.draw;
}

// Reads a transcript line by line and keeps the state at each draw. A new device (the
// factory's createDevice) and a reset one hold their initial states.
class DrawStateTrace {
public:
    void feed(const std::string& line);
    void feedAll(std::span<const std::string> lines);
    // What was set so far is forgotten (the device objects stay known).
    void forgetPlaces() { places_.clear(); }
    // The draws read since the last take.
    std::vector<DrawState> take();

private:
    std::string named(const std::string& value) const;

    std::map<std::string, std::string> places_;
    std::map<std::string, std::string> objects_; // id -> the call that made it
    std::vector<DrawState> draws_;
};

} // namespace qm::test
