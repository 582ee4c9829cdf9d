#pragma once

#include <string>

namespace qm::mkdata {

// qm-mkdata lip IN.trk OUT.lip: a lip-sync track from its ".trk" text.
int lipCommand(const std::string& text, const std::string& input, const std::string& output);
// qm-mkdata adb IN.txt OUT.adb: an animation rules map from lines (# starts a comment):
//   name NAME
//   rule CHANNEL STANCE MOVEMENT DIRECTION ACTION LOOK [background]
//        each field "*" (every value) or accepted values "2,3"
//   item ANIMATION FRAMES PERIOD SECONDS [SPEED] [loop]    (items of the last rule; "loop"
//        for a looping animation, which then wraps instead of holding its last frame)
int adbCommand(const std::string& text, const std::string& input, const std::string& output);
// qm-mkdata amap IN.txt OUT.amap: a bone map from lines "BONE WEIGHT" (the tracking weight;
// # starts a comment), sorted by name on the way out.
int amapCommand(const std::string& text, const std::string& input, const std::string& output);

} // namespace qm::mkdata
