#pragma once

struct lua_State;

namespace qm {

class StillFrameData;
class UnicodeInputBox;

// The overlay's script classes "StillFrame", "Image", "Frame" and "Color", the effect
// constants of "Image" and the global "stillframe".
void registerStillFrameClasses(lua_State* state, StillFrameData& overlay);

} // namespace qm

namespace qm {

// The script class "UnicodeEdit" and its global "unicode_edit".
void registerUnicodeEditClass(lua_State* state, UnicodeInputBox& box);

} // namespace qm
