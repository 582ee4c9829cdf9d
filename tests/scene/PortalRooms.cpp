/*
 * Lays out a square grid of rooms, with one door in each shared wall and then windows until the
 * portal count is reached. Rows advance along x and columns along z. room() works out an area's
 * index from its row and column, so side_ must be settled before the first area is added, and the
 * areas must go in row by row.
 */
#include "PortalRooms.h"

#include "PortalBlock.h"

#include <cmath>
#include <string>

#include <random>

namespace qm::test {

namespace {

constexpr float kRoom = 8.0f;

} // namespace

PortalRooms::PortalRooms(int32_t portalCount)
{
    // A grid of side n has 2 * n * (n - 1) doors. For 30 portals, side 4 needs 24 and side 5 would
    // need 40, so the loop stops at 4 and leaves 6 windows.
    while (2 * (side_ + 1) * side_ <= portalCount)
        ++side_;
    PortalBlock block(pvs);
    for (int32_t row = 0; row < side_; ++row)
        for (int32_t column = 0; column < side_; ++column)
            block.addArea({kRoom * (float(row) + 0.5f), 2, kRoom * (float(column) + 0.5f)}, {kRoom / 2, 2, kRoom / 2});
    std::mt19937 random(4357);
    // Gives 3.5 to 4.5, so a door of half width 3.4 stays between 0.1 and 7.9 of the 8 along its
    // wall.
    const auto along = [&] { return kRoom / 2 + (float(random() % 1001) / 1000.0f - 0.5f); };
    for (int32_t row = 0; row < side_; ++row)
        for (int32_t column = 0; column < side_; ++column)
            for (const bool acrossX : {true, false})
                if ((acrossX ? row : column) + 1 < side_)
                    addOpening(row, column, acrossX, along(), {0.1f, 1.9f, 3.4f}, 2.0f);
    for (int32_t wall = 0; int32_t(pvs.portals.size()) < portalCount; ++wall) {
        // The remainder by side_ - 1 leaves out the last column, which has no room after it.
        const int32_t row = wall % side_, column = (wall * 7) % (side_ - 1);
        addOpening(row, column, false, along() - 2.5f, {0.1f, 0.6f, 0.6f}, 1.5f);
    }
    for (size_t p = 3; p < pvs.portals.size(); p += 6) {
        doors.push_back(std::make_unique<PortalDoor>("door" + std::to_string(p)));
        pvs.portals[p]->door.name = doors.back()->name();
    }
    for (auto& door : doors)
        pvs.registerObject(*door);
    camera.place(lookingAlong({1.5f, 1.6f, 1.5f}, {1.0f, -0.05f, 0.8f}));
}

void PortalRooms::setFrame(int32_t frame)
{
    const float s = float(frame - frame / 4);
    // The turn swings about 0.67 radians, close to the constructor's view direction, since
    // atan(0.8) is about 0.675.
    const float turn = 0.2f * std::sin(s * 0.13f);
    camera.place(lookingAlong({1.5f + 0.8f * std::sin(s * 0.05f), 1.6f, 1.5f + 0.8f * std::sin(s * 0.07f)},
                              {std::cos(0.67f + turn), -0.05f, std::sin(0.67f + turn)}));
    for (size_t d = 0; d < doors.size(); ++d)
        doors[d]->open = (d * 5 + size_t(frame)) % 4 != 0;
}

void PortalRooms::addOpening(int32_t row, int32_t column, bool acrossX, float along, const Vector3& extents,
                             float height)
{
    PortalBlock block(pvs);
    const float x = kRoom * float(row), z = kRoom * float(column);
    // The extents are given for a wall across x, thickness first; for a wall across z, x and z
    // change places.
    if (acrossX)
        block.addPortal(room(row, column), room(row + 1, column), {x + kRoom, height, z + along}, extents);
    else
        block.addPortal(room(row, column), room(row, column + 1), {x + along, height, z + kRoom},
                        {extents.z, extents.y, extents.x});
}

} // namespace qm::test
