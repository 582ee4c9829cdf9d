#pragma once

#include <string>

namespace qm::mkdata {

// A ".as" file from the screen-action source text, read by the engine's parser: "screen",
// then per action "grid", "order", "help.x", "help.y", "color.r", "color.g", "color.b",
// "flags" and the rows "d00".."d191". In place of the rows an action may give lines
//   rect X0 Y0 X1 Y1      mask cells X0..X1, Y0..Y1 (inclusive) set
// which expand to the 192 rows. Lines starting with # are dropped.
// 0, or 1 with a message on standard error.
int actions(const std::string& text, const std::string& input, const std::string& output);

// The source text with every action's rectangles expanded to its 192 rows.
std::string expandActionRectangles(const std::string& text);

} // namespace qm::mkdata
