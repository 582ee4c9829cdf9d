#include "PortalRooms.h"

#include "PortalBlock.h"

#include <random>

namespace qm::test {

namespace {

constexpr float kRoom = 8.0f;

} // namespace

PortalRooms::PortalRooms(int32_t portalCount)
{
    while (2 * (side_ + 1) * side_ <= portalCount)
        ++side_;
    PortalBlock block(pvs);
    for (int32_t row = 0; row < side_; ++row)
        for (int32_t column = 0; column < side_; ++column)
            block.addArea({kRoom * (float(row) + 0.5f), 2, kRoom * (float(column) + 0.5f)}, {kRoom / 2, 2, kRoom / 2});
    std::mt19937 random(4357);
    const auto along = [&] { return kRoom / 2 + (float(random() % 1001) / 1000.0f - 0.5f); };
    for (int32_t row = 0; row < side_; ++row)
        for (int32_t column = 0; column < side_; ++column)
            for (const bool acrossX : {true, false})
                if ((acrossX ? row : column) + 1 < side_)
                    addOpening(row, column, acrossX, along(), {0.1f, 1.9f, 3.4f}, 2.0f);
    for (int32_t wall = 0; int32_t(pvs.portals.size()) < portalCount; ++wall) {
        const int32_t row = wall % side_, column = (wall * 7) % (side_ - 1);
        addOpening(row, column, false, along() - 2.5f, {0.1f, 0.6f, 0.6f}, 1.5f);
    }
    Pose pose;
    pose.translation = {1.5f, 1.6f, 1.5f};
    const Vector3 forward = normalize(Vector3{1.0f, -0.05f, 0.8f});
    pose.rotation.row[2] = forward * -1.0f;
    pose.rotation.row[0] = normalize(cross({0, 1, 0}, pose.rotation.row[2]));
    pose.rotation.row[1] = cross(pose.rotation.row[2], pose.rotation.row[0]);
    camera.place(pose);
}

void PortalRooms::addOpening(int32_t row, int32_t column, bool acrossX, float along, const Vector3& extents,
                             float height)
{
    PortalBlock block(pvs);
    const float x = kRoom * float(row), z = kRoom * float(column);
    if (acrossX)
        block.addPortal(room(row, column), room(row + 1, column), {x + kRoom, height, z + along}, extents);
    else
        block.addPortal(room(row, column), room(row, column + 1), {x + along, height, z + kRoom},
                        {extents.z, extents.y, extents.x});
}

} // namespace qm::test
