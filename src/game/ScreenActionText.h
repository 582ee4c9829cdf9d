#pragma once

#include <string_view>

namespace qm {

class DataStream;
class KzSceneActionData;

// Reads the ".txt" source of screen actions: "screen" lines, each followed by its actions
// ("grid", the numbers, then the 192 mask rows "d00".."d191"). Names are cut to 127
// characters; a repeated screen or action name keeps the first. Problems are reported
// with the file name and line; false when the text is broken.
bool readScreenActionText(DataStream& stream, std::string_view fileName, KzSceneActionData& out);

} // namespace qm
