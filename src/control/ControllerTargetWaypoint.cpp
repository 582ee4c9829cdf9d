/*
 * Turns a go-to command into one goal pose. The constructor splits a braced command into a
 * waypoint part and an action number, while other text stays as a list of names. The first
 * computeGoal() uses up the pending flag and searches the target world, either by the "aim_"
 * prefix or for the nearest listed waypoint. Text, action and flag are saved together, so a
 * command loaded before its search still runs it once.
 */
#include "control/ControllerTargetWaypoint.h"

#include "control/AnimationStateNames.h"
#include "control/TargetWorld.h"
#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <algorithm>
#include <cctype>

namespace qm {

namespace {

constexpr size_t kMaxName = 127;
constexpr size_t kActionSearch = 510;
// A squared distance: waypoints 100 or more away are never taken.
constexpr float kListRange = 10000.0f;

// The size test keeps a lone brace from counting as both ends.
bool braced(const std::string& text)
{
    return text.size() >= 2 && text.front() == '{' && text.back() == '}';
}

bool separator(char c)
{
    return c == '\n' || c == ',' || c == ';';
}

std::string trimmed(std::string_view name)
{
    // The unsigned parameter matters: std::isspace is undefined for negative char values, which
    // bytes above 127 can be.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!name.empty() && blank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && blank(name.back()))
        name.remove_suffix(1);
    return std::string(name.substr(0, kMaxName));
}

float squaredDistance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

ControllerTarget_WAYPOINT::ControllerTarget_WAYPOINT(const char* command)
    : text_(std::string(command ? command : "").substr(0, kMaxText)), pending_(1)
{
    // The text was already cut to kMaxText, so a longer braced command has lost its closing brace
    // and is treated as a list.
    if (!braced(text_))
        return;
    const size_t split = text_.substr(0, kActionSearch).find("==");
    if (split == std::string::npos || split == 0)
        return;
    // For "{door==open}" the split is 5 and the size 12, so 12 - 1 - 7 = 4 characters from index 7
    // give "open". The count cannot drop below zero, since the closing brace always follows the
    // "==".
    std::string actionName = text_.substr(split + 2, text_.size() - 1 - (split + 2)).substr(0, kMaxName);
    std::transform(actionName.begin(), actionName.end(), actionName.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const int32_t found = AnimationStateNames::findAction(actionName.c_str());
    action_ = found >= 0 ? found : 0;
    if (found < 0)
        Log::error("Invalid walk destination action value [%s]", text_.c_str());
    // Cut only after the message above, which shows the full command; "{door==open}" is now
    // "{door}".
    text_ = text_.substr(0, split) + "}";
}

bool ControllerTarget_WAYPOINT::computeGoal(const FrameTimeStep&, Pose& goal, const Pose& own, const Pose&, bool)
{
    if (!pending_)
        return false;
    // Cleared before the search, so a command is tried once even when nothing is found. The goal
    // then stays the mover's own pose and the result is still true, unless the text was empty.
    pending_ = 0;
    goal = own;
    if (text_.empty())
        return false;
    if (braced(text_))
        goToAimWaypoint(goal, own);
    else
        goToNearestListed(goal, own);
    return true;
}

bool ControllerTarget_WAYPOINT::goToAimWaypoint(Pose& goal, const Pose& own) const
{
    // "{door}" becomes the prefix "aim_door".
    const std::string prefix = ("aim_" + text_.substr(1, text_.size() - 2)).substr(0, kMaxName);
    TargetWorld* world = targetWorld();
    Pose found;
    if (!world || !world->findNearestWaypoint(prefix.c_str(), own.translation, found))
        return false;
    goal = found;
    return true;
}

// A missing name disables the whole target: the text goes, and with it the rest of the list.
void ControllerTarget_WAYPOINT::goToNearestListed(Pose& goal, const Pose& own)
{
    TargetWorld* world = targetWorld();
    float best = kListRange;
    size_t at = 0;
    while (at < text_.size()) {
        while (at < text_.size() && separator(text_[at]))
            ++at;
        size_t end = at;
        while (end < text_.size() && !separator(text_[end]))
            ++end;
        // Reached with an empty part only when separators end the text, as in "a,b;"; runs of
        // separators between names were skipped above.
        if (end == at)
            break;
        // Blanks inside a name stay. A part made only of blanks becomes an empty name and is still
        // looked up.
        const std::string name = trimmed(std::string_view(text_).substr(at, end - at));
        at = end;
        Pose pose;
        bool found = false;
        if (!world || !world->hasScene())
            Log::error("Can't search waypoints: Create scene first");
        else
            found = world->findWaypoint(name.c_str(), pose);
        if (!found) {
            Log::error("Can't find target waypoint with name [%s]. Target DISABLED", text_.c_str());
            text_.clear();
            return;
        }
        // Squares are compared, which spares the root: waypoints 30 and 20 away give 900, then
        // 400, and the second wins. On a tie the earlier name stays.
        if (const float d2 = squaredDistance(own.translation, pose.translation); d2 < best) {
            best = d2;
            goal = pose;
        }
    }
}

bool ControllerTarget_WAYPOINT::aim(Pose& goal, const Pose& own, bool) const
{
    // For this one text the goal takes over the mover's current rotation, so no turn is left to
    // make.
    if (text_ == "aimPoint")
        goal.rotation = own.rotation;
    return false;
}

int32_t ControllerTarget_WAYPOINT::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.shortLengthString(text_, kMaxText).i32(action_).u8(pending_);
    return out.result();
}

int32_t ControllerTarget_WAYPOINT::read(DataStream& stream)
{
    // The text has no fixed length, so the size is measured from the stream position.
    const int32_t start = stream.tell();
    // A failed read leaves the text empty, while the action and the pending flag keep their old
    // values.
    text_.clear();
    StreamReader in(stream);
    std::string text = in.shortLengthString(kMaxText);
    const int32_t action = in.i32();
    const uint8_t pending = in.u8();
    if (in.failed())
        return -1;
    text_ = std::move(text);
    action_ = action;
    pending_ = pending;
    return stream.tell() - start;
}

} // namespace qm
