#pragma once

#include <string_view>

namespace qm {

struct SurfaceRecord;

// Fills a surface record from its source text: one "key = value" per line, read by
// position (keys are not compared). False, after logging the line, when a needed line is
// missing or malformed; `fileName` names the source in the message of an empty text.
bool parseSurfaceSource(std::string_view text, std::string_view fileName, SurfaceRecord& record);

} // namespace qm
