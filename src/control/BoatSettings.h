#pragma once

namespace qm {

// A boat's driving and turning values (section "boat"), read for every new boat; the
// precisions in degrees.
struct BoatSettings {
    float distanceNear = 1.5f;
    float distanceClose = 0.15f;
    float distanceSkip = 0.25f;
    float firstAnglePrecision = 15.0f;
    float finalAnglePrecision = 15.0f;
    float swimPower = 0.5f;
    float swimNearPower = 0.25f;
    float stayTorquePower = 4.0f;
};

BoatSettings readBoatSettings();

} // namespace qm
