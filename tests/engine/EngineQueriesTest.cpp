// The engine's scene queries of controllers and the trail, without a scene.
#include "core/log/Log.h"
#include "core/volume/IntersectionOBBox.h"
#include "engine/EngineCore.h"
#include "objects/ObjectRepository.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Calls an engine that never loads a scene for its nearest-waypoint and scene-intersection
// queries. Each must return false and log one message, in the order called, and the waypoint query
// must leave the caller's pose alone.
TEST(EngineQueriesTest, QueriesWithoutASceneSaySoAndFindNothing)
{
    EngineCore engine;
    Log::setCurrent(engine.log.get());
    ObjectRepository::setCurrent(engine.objects.get());
    Pose out;
    out.translation = {1.0f, 2.0f, 3.0f};
    EXPECT_FALSE(engine.findNearestWaypoint("aim_door", {}, out));
    EXPECT_EQ(out.translation, (Vector3{1.0f, 2.0f, 3.0f}));
    IntersectionOBBox box;
    box.setMatrixAndExtents(Pose{}, {0.7f, 1.0f, 0.7f});
    EXPECT_FALSE(engine.intersectScene(box));
    std::vector<std::string> texts;
    for (const LogRecord& r : engine.log->records())
        texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Can't search nearest waypoints: Create scene first",
                                               "Can't intersect in scene: Create scene first"}));
    // The log and the repository belong to the local engine, so the global pointers are cleared
    // before it goes out of scope.
    ObjectRepository::setCurrent(nullptr);
    Log::setCurrent(nullptr);
}

} // namespace
} // namespace qm
