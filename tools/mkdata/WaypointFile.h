#pragma once

#include <string>

namespace qm::mkdata {

// A ".wp" file from waypoint text records (the engine's text form: "type", "id", "pose"
// and the kind's lines), sorted by name; a repeated name keeps the first record.
// 0, or 1 with a message on standard error.
int waypoints(const std::string& text, const std::string& input, const std::string& output);

} // namespace qm::mkdata
