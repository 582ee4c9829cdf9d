#pragma once

namespace qm {

class ScriptVariable;
class StillFrameData;

// Builds the still frames of a node's "sf" table (one row per frame, one column per
// setting), each with a localised text item when its row names a text. Locales null: no
// localisation tree. True when nothing was reported.
bool buildFramesFromVariable(ScriptVariable& node, StillFrameData& overlay, ScriptVariable* locales);

} // namespace qm
