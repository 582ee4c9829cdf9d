/*
 * Builds a row of areas with several windows in each wall, so that the ways through multiply from
 * wall to wall: 3 walls of 4 windows give 64. A fixed seed places the windows, and setFrame
 * derives the camera and the doors from the frame number alone.
 */
#include "PortalLayers.h"

#include "PortalBlock.h"
#include "scene/pvs/PvsArea.h"

#include <cmath>
#include <random>
#include <string>

namespace qm::test {

namespace {

constexpr float kDepth = 4.0f;

} // namespace

PortalLayers::PortalLayers(int32_t walls, int32_t windows)
{
    PortalBlock block(pvs);
    for (int32_t a = 0; a <= walls; ++a)
        block.addArea({kDepth * float(a), 0, 0}, {kDepth / 2, 6, 6});
    std::mt19937 random(9173);
    // Plain arithmetic on the generator's output gives the same draws with every standard library,
    // which uniform_real_distribution does not promise. The braced lists below draw from left to
    // right.
    const auto between = [&](float a, float b) { return a + (b - a) * float(random() % 1001) / 1000.0f; };
    for (int32_t wall = 0; wall < walls; ++wall) {
        for (int32_t w = 0; w < windows; ++w) {
            // The centre is at most 0.4 off the axis and the half size at least 1.2, so a window
            // reaches at least 0.8 from the axis on each side.
            const Vector3 centre{kDepth * (float(wall) + 0.5f), between(-0.4f, 0.4f), between(-0.4f, 0.4f)};
            const int32_t portal =
                block.addPortal(wall, wall + 1, centre, {0.05f, between(1.2f, 2.5f), between(1.2f, 2.5f)});
            if (w % 4 == 1) {
                doors.push_back(std::make_unique<PortalDoor>("door" + std::to_string(portal)));
                pvs.portals[size_t(portal)]->door.name = doors.back()->name();
                doorPortals.push_back(portal);
            }
        }
    }
    for (auto& door : doors)
        pvs.registerObject(*door);
    setFrame(0);
}

void PortalLayers::setFrame(int32_t frame)
{
    const float s = float(frame - frame / 4);
    // x runs from -1 towards 1 and then starts again, which keeps the eye inside area 0, whose box
    // spans -2 to 2.
    const Vector3 eye{-1.0f + 2.0f * std::fmod(s * 0.013f, 1.0f), 0.25f * std::sin(s * 0.37f),
                      0.25f * std::cos(s * 0.23f)};
    const float yaw = 0.3f * std::sin(s * 0.11f), pitch = 0.1f * std::sin(s * 0.17f);
    camera.place(lookingAlong(
        eye, {std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch)}));
    // Door d is shut when frame % 5 equals d % 5: door 1 on frame 1, as 7 + 3 = 10.
    for (size_t d = 0; d < doors.size(); ++d)
        doors[d]->open = (d * 7 + size_t(frame) * 3) % 5 != 0;
}

bool PortalLayers::doorOpen(int32_t portal) const
{
    for (size_t d = 0; d < doors.size(); ++d)
        if (doorPortals[d] == portal)
            return doors[d]->open;
    return true;
}

} // namespace qm::test
