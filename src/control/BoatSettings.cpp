/*
 * Builds a boat's settings by looking up each value in the "boat" section, passing the struct's
 * own default along with the key. The two swim powers and the torque power use keys with a "boat_"
 * prefix, unlike the other keys.
 */
#include "control/BoatSettings.h"

#include "control/CharacterWorld.h"

namespace qm {

BoatSettings readBoatSettings()
{
    CharacterWorld& w = characterWorld();
    const BoatSettings d;
    BoatSettings s;
    s.distanceNear = w.setting("boat", "distance_near", d.distanceNear);
    s.distanceClose = w.setting("boat", "distance_close", d.distanceClose);
    s.distanceSkip = w.setting("boat", "distance_skip", d.distanceSkip);
    s.firstAnglePrecision = w.setting("boat", "first_angle_precision", d.firstAnglePrecision);
    s.finalAnglePrecision = w.setting("boat", "final_angle_precision", d.finalAnglePrecision);
    s.swimPower = w.setting("boat", "boat_swim_power", d.swimPower);
    s.swimNearPower = w.setting("boat", "boat_swim_near_power", d.swimNearPower);
    s.stayTorquePower = w.setting("boat", "boat_stay_torque_power", d.stayTorquePower);
    return s;
}

} // namespace qm
