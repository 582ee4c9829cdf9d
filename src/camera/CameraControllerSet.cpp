// The automatic cameras' choice: zones, the camera group and the nearest camera of it.
#include "camera/CameraControllerSet.h"

#include "camera/CameraContext.h"
#include "camera/CameraSettings.h"
#include "core/log/Log.h"
#include "core/text/Numbers.h"
#include "scene/waypoint/KzPose_Volume.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr const char* kDefaultCamera = "flyer_camera";
constexpr const char* kZonePrefix = "2d:";
constexpr const char* kGroupPrefix = "2d>";
// The length of "2d:" and equally of "2d+", so one skip serves both kinds of zone name.
constexpr size_t kZoneNameSkip = 3;
constexpr float kZoneLow = -0.5f;
constexpr float kZoneHigh = 1.5f;

bool beginsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The number after the first "=", read as far as it goes; 0 without one.
float scaleOfName(const std::string& name)
{
    const size_t equals = name.find('=');
    if (equals == std::string::npos)
        return 0.0f;
    // A minus counts only directly after the equals sign: "a=-2b" yields "-2", "a=2-3" yields "2".
    size_t end = equals + 1;
    while (end < name.size() && (std::isdigit(static_cast<unsigned char>(name[end])) || name[end] == '.' ||
                                 (name[end] == '-' && end == equals + 1)))
        ++end;
    return parseFloat(std::string_view(name).substr(equals + 1, end - equals - 1));
}

void setStages(VectorSmoother& smoother)
{
    const CameraSettings& s = cameraSettings();
    smoother.setStageTimes(s.smoothCount, s.smoothDelay, s.smoothStep);
}

} // namespace

CameraControllerSet::CameraControllerSet(CameraOwner& owner) : owner_(owner)
{
    setStages(lookSmoother_);
    setStages(positionSmoother_);
    setStages(flyerSmoother_);
}

CameraControllerSet::~CameraControllerSet()
{
    lookSmoother_.release();
    positionSmoother_.release();
    flyerSmoother_.release();
}

// Each frame the zones pick a group, choose picks a camera of it, and computePose turns that
// camera into a pose.
bool CameraControllerSet::update(Pose& pose, double time)
{
    if (!refreshSelection())
        return false;
    // When no camera can be chosen the last active one carries on; only a set that has no named
    // active camera gives up.
    if (!choose() && active_.name.empty())
        return false;
    computePose(pose, time);
    return true;
}

// The selection must go along with the candidates: refreshSelection returns early for an unchanged
// group and would leave the list empty.
void CameraControllerSet::onModeChanged()
{
    candidates_.clear();
    selection_.clear();
    flags_ |= kReset;
}

bool CameraControllerSet::subject(CameraSubject& out) const
{
    return owner_.cameraContext().mainCharacter(out);
}

Vector3 CameraControllerSet::characterPosition() const
{
    CameraSubject s;
    return subject(s) ? s.world.translation : Vector3{};
}

// The stored index is checked against the current waypoint list on each use, and the type check is
// what permits the cast. Null when the index, the waypoint or its type does not fit.
const KzPose_Camera* CameraControllerSet::candidateAt(size_t index) const
{
    if (index >= candidates_.size())
        return nullptr;
    const KzPose* waypoint = owner_.cameraContext().waypointAt(candidates_[index]);
    return waypoint && waypoint->getType() == KzPose::TYPE_CAMERA ? static_cast<const KzPose_Camera*>(waypoint)
                                                                   : nullptr;
}

// Splits the mask at semicolons: "auto;night" turns automatic on and adds the prefix "2d+night:".
// An empty item ends the list, so "a;;b" yields only a.
void CameraControllerSet::buildPrefixes(bool& automatic)
{
    maskPrefixes_.clear();
    const std::string mask = owner_.cameraContext().cameraMask();
    automatic = mask == "auto";
    if (automatic)
        return;
    size_t begin = 0;
    while (begin <= mask.size()) {
        // After the last item find returns npos, which min turns into the end of the text; begin
        // then passes the size and the loop ends.
        const size_t end = std::min(mask.find(';', begin), mask.size());
        const std::string item = mask.substr(begin, end - begin);
        if (item.empty())
            break;
        if (item == "auto")
            automatic = true;
        else
            maskPrefixes_.push_back("2d+" + item + ":");
        begin = end + 1;
    }
}

// Turns the listed volumes that pass the height test at the character's position into group names,
// in waypoint order. Without a character the origin is tested.
void CameraControllerSet::collectZones(bool automatic)
{
    const CameraContext& context = owner_.cameraContext();
    const Vector3 position = characterPosition();
    for (size_t i = 0; i < context.waypointCount(); ++i) {
        const KzPose* waypoint = context.waypointAt(i);
        if (!waypoint || waypoint->getType() != KzPose::TYPE_VOLUME)
            continue;
        const std::string& name = waypoint->name;
        const bool listed = (automatic && beginsWith(name, kZonePrefix)) ||
                            std::any_of(maskPrefixes_.begin(), maskPrefixes_.end(),
                                        [&](const std::string& prefix) { return beginsWith(name, prefix); });
        if (!listed)
            continue;
        const auto& volume = static_cast<const KzPose_Volume&>(*waypoint);
        if (KzPose_Volume::heightAbove(volume, position, kZoneLow, kZoneHigh) < kZoneLow)
            continue;
        // "2d:hall#2" becomes "hall" and then "2d>hall"; "2d+night:hall" becomes "2d>night:hall".
        // The part from "#" on lets several volumes name the same group.
        std::string rest = name.substr(std::min(name.size(), kZoneNameSkip));
        rest = rest.substr(0, rest.find('#'));
        if (std::string(kGroupPrefix).size() + rest.size() > size_t(kNameLimit)) {
            Log::error("Can't add string to start : Out of pre-allocated buffer size");
            zoneCameras_.push_back(rest);
        } else {
            zoneCameras_.push_back(kGroupPrefix + rest);
        }
    }
}

bool CameraControllerSet::refreshSelection()
{
    flags_ &= ~kInZone;
    zoneCameras_.clear();
    bool automatic = false;
    buildPrefixes(automatic);
    collectZones(automatic);
    // Outside the zones the last group stays in force. Inside, it also stays as long as one of the
    // zones names it, so overlapping zones do not make the camera switch back and forth.
    nextSelection_ = selection_;
    if (!zoneCameras_.empty()) {
        flags_ |= kInZone;
        if (std::find(zoneCameras_.begin(), zoneCameras_.end(), selection_) == zoneCameras_.end())
            nextSelection_ = zoneCameras_.front();
    }
    // The candidates are rebuilt only on a change of group; until then their indices are reused.
    if (nextSelection_ == selection_)
        return true;
    selection_ = nextSelection_;
    const CameraContext& context = owner_.cameraContext();
    const char* error = nullptr;
    if (selection_.empty())
        error = "AutoCamera mask MUST be defined. NOW MASK IS EMPTY.";
    else if (context.waypointCount() == 0)
        error = "CameraAuto: Waypoint not loaded. Fail to build current camera's list";
    if (error) {
        // Logged once; the flag is cleared when a later list is built.
        if (!(flags_ & kErrorLogged))
            Log::error("%s", error);
        flags_ |= kErrorLogged;
        return false;
    }
    candidates_.clear();
    for (size_t i = 0; i < context.waypointCount(); ++i) {
        const KzPose* waypoint = context.waypointAt(i);
        // A prefix match: "2d>hall" takes "2d>hall.line=2" and also "2d>hallway".
        if (waypoint && waypoint->getType() == KzPose::TYPE_CAMERA && beginsWith(waypoint->name, selection_))
            candidates_.push_back(i);
    }
    flags_ &= ~kErrorLogged;
    return true;
}

// Makes the nearest candidate active. A single candidate, or the default flyer when there are
// none, is taken without comparing distances.
bool CameraControllerSet::choose()
{
    if (candidates_.size() <= 1) {
        if (!evaluate(candidates_.empty() ? -1 : 0))
            return false;
        commit();
    } else {
        chosenIndex_ = -1;
        chosenDistance_ = -1.0f;
        for (size_t i = 0; i < candidates_.size(); ++i) {
            // Among several candidates a pair camera is passed over, as is a distance of zero.
            if (!evaluate(int32_t(i)) || candidateKind_ == KIND_PAIR || !(candidateDistance_ > 0.0f))
                continue;
            // The strict comparison lets the earlier waypoint win a tie.
            if (chosenIndex_ < 0 || candidateDistance_ < chosenDistance_)
                commit();
        }
    }
    if (chosenIndex_ < 0)
        return false;
    // A different camera name means a cut: the smoothers and the flyer start afresh instead of
    // gliding over from the old camera.
    if (chosen_.name != active_.name)
        flags_ |= kReset;
    active_ = chosen_;
    activeEnd_ = chosenEnd_;
    return true;
}

// Fills the candidate fields only; nothing reaches the chosen camera until commit. A negative
// index stands for the default flyer.
bool CameraControllerSet::evaluate(int32_t index)
{
    // An empty end name is the sign for "no second end" that lineDistance and computeLine test.
    candidateEnd_.name.clear();
    if (index < 0) {
        // Zero and not -1, because choose takes a negative chosen index as a failure.
        candidateIndex_ = 0;
        candidateDistance_ = 0.0f;
        candidateKind_ = KIND_FLYER;
        // Scale 1 leaves the flyer distances of the settings as they are.
        candidateScale_ = 1.0f;
        candidate_.name = kDefaultCamera;
        return true;
    }
    const KzPose_Camera* waypoint = candidateAt(size_t(index));
    if (!waypoint)
        return false;
    candidateIndex_ = index;
    candidateScale_ = scaleOfName(waypoint->name);
    candidateKind_ = KzPose_Camera::modeFromName(*waypoint);
    candidate_ = *waypoint;
    if (candidateKind_ == KIND_LINE)
        findLineEnd(*waypoint);
    const Vector3 character = characterPosition();
    candidateDistance_ = candidateKind_ == KIND_LINE ? lineDistance(character)
                                                     : length(character - waypoint->pose.translation);
    return true;
}

// The second end of a line: its own second pose, or the ".pair" camera of its name.
void CameraControllerSet::findLineEnd(const KzPose_Camera& line)
{
    // A second pose counts as present when its X axis has a length. Copying the whole line also
    // gives the end a non-empty name.
    if (length(line.pose2.rotation.row[0]) > 0.0f) {
        candidateEnd_ = line;
        candidateEnd_.pose = line.pose2;
        return;
    }
    // "2d>hall.line=2" is cut to "2d>hall.line", loses its last five characters and becomes
    // "2d>hall.pair". If no such camera exists, the end stays unnamed and the line shrinks to its
    // start.
    std::string name = line.name.substr(0, line.name.find('='));
    name = name.substr(0, name.size() >= 5 ? name.size() - 5 : 0) + ".pair";
    const KzPose* pair = owner_.cameraContext().findWaypoint(name.c_str());
    if (pair && pair->getType() == KzPose::TYPE_CAMERA)
        candidateEnd_ = static_cast<const KzPose_Camera&>(*pair);
}

// To the nearest point of the segment; a line without its second end measures to its start.
float CameraControllerSet::lineDistance(const Vector3& point) const
{
    const Vector3 s0 = candidate_.pose.translation;
    const Vector3 s1 = candidateEnd_.name.empty() ? s0 : candidateEnd_.pose.translation;
    const Vector3 d = s1 - s0;
    const float dd = dot(d, d);
    // For a segment from 0 to x = 10 and the point (14, 0, 3), t is clamped from 1.4 to 1 and the
    // distance is 5.
    const float t = dd > 0.0f ? std::clamp(dot(point - s0, d) / dd, 0.0f, 1.0f) : 0.0f;
    return length(point - (s0 + d * t));
}

// A flyer keeps moving from where it was.
void CameraControllerSet::commit()
{
    if (candidateKind_ == KIND_FLYER) {
        // choose copies the chosen camera over active_ each frame, so without this the waypoint's
        // pose would replace the position computeFlyer stored there.
        candidate_.pose = active_.pose;
        candidateEnd_.pose = activeEnd_.pose;
    }
    chosenIndex_ = candidateIndex_;
    chosenDistance_ = candidateDistance_;
    scale_ = candidateScale_;
    kind_ = candidateKind_;
    chosen_ = candidate_;
    chosenEnd_ = candidateEnd_;
}

} // namespace qm
