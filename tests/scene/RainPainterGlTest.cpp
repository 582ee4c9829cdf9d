// The rain's painter on OpenGL (llvmpipe when headless): one cell of flat ground drawn with
// its splashes seen from above and its streaks seen from the side. Without a context the
// tests fail.
#include "PainterGlFixture.h"
#include "model/MeshStreamUpload.h"
#include "scene/rain/KzRainMapData.h"
#include "scene/rain/RainCells.h"
#include "scene/rain/RainMapPainter.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

class RainPainterGlTest : public PainterGlFixture {
protected:
    void SetUp() override
    {
        PainterGlFixture::SetUp();
        start({dds("p_white", 4, 4, 0xFFFFFFFFu)});
        KzRainMapData::setDeviceSource([this] {
            MeshDevice device;
            device.target.device = gl.get();
            device.cache = &cache;
            device.commit = DrawCommit::of<&MaterialEnvironment::commitDraw>(env);
            return device;
        });
        // One cell from (-5, -5) to (5, 5) with ground at height 0.
        data.gridWidth = 1;
        data.gridHeight = 1;
        data.origin = {-5.0f, 0.0f, -5.0f};
        data.cellTable = {0};
        std::array<int16_t, KzRainMapData::kDrops> ground{};
        std::array<int16_t, KzRainMapData::kDrops> none;
        none.fill(-1000 * 32);
        data.segments.resize(1);
        data.segments[0].stream = data.buildSegment(data.origin, ground);
        data.templateSegment.stream = data.buildSegment({}, none);
        ASSERT_TRUE(data.allocate("town"));
        ASSERT_TRUE(uploadMeshStream(0, GpuBufferTarget{gl.get()}, *data.segments[0].stream));
        texture.init("p_white", TextureHandle::kFlat, 1, 1, 1);
        set.engineValues().projection = perspective();
    }

    void TearDown() override
    {
        data.freeAll();
        KzRainMapData::setDeviceSource({});
        texture.release(false);
        PainterGlFixture::TearDown();
    }

    // A camera at the position with the given right, up and forward axes.
    void look(Vector3 at, Vector3 right, Vector3 up, Vector3 forward)
    {
        gfx::Matrix frame = gfx::Matrix::identity();
        const Vector3 axes[4] = {right, up, forward, at};
        for (int r = 0; r < 4; ++r) {
            frame.m[r][0] = axes[r].x;
            frame.m[r][1] = axes[r].y;
            frame.m[r][2] = axes[r].z;
        }
        gfx::Matrix view = gfx::Matrix::identity();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                view.m[r][c] = frame.m[c][r];
        for (int c = 0; c < 3; ++c)
            view.m[3][c] = -(at.x * frame.m[c][0] + at.y * frame.m[c][1] + at.z * frame.m[c][2]);
        set.engineValues().view = view;
        set.engineValues().viewInverse = frame;
        camera = at;
    }

    RainPassDraw pass(bool streak, std::array<float, 4> colour)
    {
        RainPassDraw p;
        p.streak = streak;
        p.vertexShader = streak ? "VS_RAINMAP_RIPPLE" : "VS_RAINMAP_DROP";
        p.pixelShader = "PS_RAINMAP_RENDER";
        p.colour = colour;
        p.frames = {16.0f, 1.0f / 16.0f, streak ? 0.0f : 0.25f, 0.0f}; // streaks do not fall here
        p.quad = {1.0f, streak ? 8.0f : 1.0f, 0.0f, 0.0f};
        p.timeScale = 50.0f;
        p.texture = &texture;
        p.data = &data;
        int32_t column = 0, row = 0;
        RainCells::cameraCell(data, painter.cameraPosition(), column, row);
        p.cells = RainCells::pass(data, column, row, streak);
        return p;
    }

    KzRainMapData data{"town"};
    TextureHandle texture;
    Vector3 camera;
    RainMapPainter painter{[this] { return camera; }};
};

TEST_F(RainPainterGlTest, SplashesLieOnTheGroundFacingTheCamera)
{
    look({0, 10, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    const RainPassDraw splash = pass(false, {1, 0, 0, 1});
    ASSERT_EQ(splash.cells.size(), 1u); // cells without ground get no splashes
    EXPECT_EQ(splash.cells[0].triangles, 800u);
    const std::vector<uint32_t> frame = render([&] { return painter.drawPass(splash); });
    expectColour(centre(frame), 0xFF, 0, 0);
    EXPECT_EQ(frame[0], 0u); // beyond the cell: no ground, no drops
}

TEST_F(RainPainterGlTest, StreaksStandUpFromTheGroundAndAdd)
{
    look({0, 2, -20}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    const RainPassDraw streak = pass(true, {0, 0, 1, 1});
    // Outside the grid the streak pass draws the template: the camera cell is one of those.
    EXPECT_GT(streak.cells.size(), 1u);
    const std::vector<uint32_t> frame = render([&] { return painter.drawPass(streak); });
    expectColour(centre(frame), 0, 0, 0xFF);
    EXPECT_EQ(frame[kSize / 2], 0u); // above the streaks' height
}

} // namespace
} // namespace qm::test
