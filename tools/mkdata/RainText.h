#pragma once

#include <string>

namespace qm {
class KzRainMapData;
}

namespace qm::mkdata {

// Rain setup lines, "KEY VALUE" (# starts a comment): splash_frames, columns_used,
// atlas_columns, cycle_scale, splash_texture, streak_texture, and the generation bounds
// "user_min X Y Z" and "user_max X Y Z". The rest keep their defaults.
bool buildRainSetup(const std::string& text, KzRainMapData& rain, std::string& error);
// Rain grid lines: "grid WIDTH HEIGHT", "origin X Y Z", then "cell COLUMN ROW HEIGHT" for each
// cell with ground (flat at that height).
bool buildRainGrid(const std::string& text, KzRainMapData& rain, std::string& error);

} // namespace qm::mkdata
