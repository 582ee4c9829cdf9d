/*
 * Turns a voice's settings and the listener into a left gain, a right gain and a step through the
 * source. voiceGains starts from volume, pan and play rate; for a 3D voice that is not disabled,
 * apply3D then multiplies in distance, direction and Doppler. Nothing here takes a lock or changes
 * the voice.
 */
#include "platform/sound/mixer/Spatializer.h"

#include <algorithm>
#include <cmath>

namespace qm::sound {

namespace {

constexpr double SpeedOfSound = 343.0; // metres per second

struct Vec {
    double x, y, z;
};

Vec vec(const Vector3& v) { return {v.x, v.y, v.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(Vec a) { return std::sqrt(dot(a, a)); }

// Distance rolloff: full gain inside the minimum distance, none past the maximum when the
// buffer mutes there, otherwise held at the maximum distance's gain.
double distanceGain(const Voice& voice, double distance, double rolloff)
{
    const BufferParameters3D& p = voice.params3D;
    if (distance > p.maxDistance) {
        if ((voice.flags & bufcaps::Mute3DAtMaxDistance) != 0) {
            return 0.0;
        }
        distance = p.maxDistance;
    }
    if (distance <= p.minDistance) {
        return 1.0;
    }
    // With a minimum of 1 and a rolloff of 1, distance 4 gives 1 / (1 + 3) = 0.25.
    return p.minDistance / (p.minDistance + rolloff * (distance - p.minDistance));
}

void apply3D(const Voice& voice, const ListenerParameters& listener, VoiceGains& gains)
{
    const BufferParameters3D& p = voice.params3D;
    const bool headRelative = p.mode == mode3d::HeadRelative;
    const Vec offset = headRelative ? vec(p.position) : vec(p.position) - vec(listener.position);
    const double distance = length(offset);
    const double gain = distanceGain(voice, distance, listener.rolloffFactor);
    gains.left *= static_cast<float>(gain);
    gains.right *= static_cast<float>(gain);
    // At the listener's own spot there is no direction to work out, so side and Doppler are
    // skipped.
    if (distance <= 0.0) {
        return;
    }
    const Vec dir{offset.x / distance, offset.y / distance, offset.z / distance};
    // Top cross front points right: (0,1,0) and (0,0,1) give (1,0,0). Parallel vectors give length
    // 0, which is taken as the centre.
    Vec right = headRelative ? Vec{1.0, 0.0, 0.0} : cross(vec(listener.orientTop), vec(listener.orientFront));
    const double rightLength = length(right);
    const double side = rightLength > 0.0 ? dot(dir, right) / rightLength : 0.0;
    // The far ear loses at most half: a source fully to the right gives left 0.5 and right 1.
    gains.left *= static_cast<float>(1.0 - 0.5 * std::max(side, 0.0));
    gains.right *= static_cast<float>(1.0 - 0.5 * std::max(-side, 0.0));

    // Doppler: speeds along the line from the listener to the source, in metres per second.
    const double scale = listener.distanceFactor * listener.dopplerFactor;
    const double listenerToward = headRelative ? 0.0 : dot(vec(listener.velocity), dir) * scale;
    const double sourceAway = dot(vec(p.velocity), dir) * scale;
    // With the listener at rest, a source leaving at 343 halves the step. The floor of 1 keeps the
    // divisor positive when a source approaches faster than sound.
    const double ratio = (SpeedOfSound + listenerToward) / std::max(SpeedOfSound + sourceAway, 1.0);
    gains.step *= std::clamp(ratio, 0.1, 10.0);
}

} // namespace

float amplitudeOf(std::int32_t hundredthsOfDb)
{
    if (hundredthsOfDb <= VolumeMin) {
        return 0.0f;
    }
    // An input of -2000 gives 0.1.
    return static_cast<float>(std::pow(10.0, hundredthsOfDb / 2000.0));
}

VoiceGains voiceGains(const Voice& voice, const ListenerParameters& listener, std::uint32_t outputRate)
{
    VoiceGains gains;
    const float volume = amplitudeOf(voice.volume);
    // Pan only lowers the opposite side.
    gains.left = volume * (voice.pan > 0 ? amplitudeOf(-voice.pan) : 1.0f);
    gains.right = volume * (voice.pan < 0 ? amplitudeOf(voice.pan) : 1.0f);
    // Source frames per output frame: 22050 into 44100 gives 0.5.
    gains.step = static_cast<double>(voice.playRate()) / outputRate;
    if ((voice.flags & bufcaps::Ctrl3D) != 0 && voice.params3D.mode != mode3d::Disable) {
        apply3D(voice, listener, gains);
    }
    return gains;
}

} // namespace qm::sound
