#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class Model;
class StreamReader;
class StreamWriter;

// The handler names of a character's or boat's three events, in the order "onmovedone",
// "onbeforemovedone", "onactiondone". Every command clears them.
class ControllerEvents {
public:
    enum Event : int32_t { MOVE_DONE = 0, BEFORE_MOVE_DONE = 1, ACTION_DONE = 2, COUNT = 3 };
    static constexpr uint16_t kMaxName = 127;

    // Stores the handler of the (case-blind) event; false with the message for other names.
    bool set(const char* event, const char* handler);
    void clear();
    const std::string& handler(Event event) const { return names_[event]; }
    // Queues the handler with the texts, when it is set.
    void post(Model& model, Event event, const char* label, const std::vector<std::string>& args) const;

    // Each name as u16 length and its bytes; a name above 127 fails the read.
    void write(StreamWriter& out) const;
    void read(StreamReader& in);

private:
    std::string names_[COUNT];
};

} // namespace qm
