// Rain generation's pure steps: the traced area from the models' bounds, the heights read
// back from the traced images and the cells built from them.
#include "scene/rain/KzRainMapData.h"
#include "scene/rain/RainHeightImages.h"
#include "scene/rain/RainTraceArea.h"
#include "model/KzMeshStream.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm {
namespace {

// Writes a height (above the base) into the pixel under (x, z), as the height shader does.
void paint(RainHeightImages& images, float x, float z, float aboveBase)
{
    const int32_t thousandths = int32_t(aboveBase * 1000.0f + 0.5f);
    const int32_t texelX = int32_t((x - images.originX()) * images.texelsPerUnitX());
    const int32_t texelZ = int32_t((z - images.originZ()) * images.texelsPerUnitZ());
    ImageBuffer* image = images.image(texelX / images.segmentWidth(), texelZ / images.segmentHeight());
    ASSERT_NE(image, nullptr);
    uint8_t* p = image->pixels() + size_t(texelZ % images.segmentHeight()) * size_t(image->rowBytes()) +
                 size_t(texelX % images.segmentWidth()) * 4u;
    p[2] = uint8_t(thousandths / 65025);
    p[1] = uint8_t(thousandths % 65025 / 255);
    p[0] = uint8_t(thousandths % 255);
    p[3] = 255;
}

TEST(RainGeneration, TheAreaIsTheModelsBoundsCutToTheUserBoundsInWholeCells)
{
    test::LogCapture log;
    RainSetup setup;
    const RainTraceArea small = RainTraceArea::fromBounds({0, 0, 0}, {25, 5, 12}, setup);
    EXPECT_EQ(small.sizeX, 30.0f); // 25 units: three cells
    EXPECT_EQ(small.textureWidth, 64);
    EXPECT_EQ(small.sizeZ, 20.0f);
    EXPECT_EQ(small.textureHeight, 64); // 40 texels round up
    EXPECT_EQ(small.gridWidth(), 3);
    EXPECT_EQ(small.top, 15.0f);
    EXPECT_EQ(small.bottom, -10.0f);
    EXPECT_EQ(small.centreX, 12.5f);
    const std::vector<std::string> texts = log.texts();
    const std::vector<std::string> expected = {"Detected scene bounds:", "min(0.0,0.0,0.0)", "max(25.0,5.0,12.0)",
                                               "Reduce to user bounds:", "user_min(-100.0,-100.0,-100.0)",
                                               "user_max(100.0,100.0,100.0)", "Generate rain for bounds:",
                                               "rain_min(0.0,0.0,0.0)", "rain_max(25.0,5.0,12.0)"};
    EXPECT_EQ(texts, expected);

    const RainTraceArea wide = RainTraceArea::fromBounds({-500, -1, -500}, {500, 1, 500}, setup);
    EXPECT_EQ(wide.sizeX, 200.0f);
    EXPECT_EQ(wide.textureWidth, 512);
    EXPECT_EQ(RainTraceArea::textureSize(0.4f), 1);
    EXPECT_EQ(RainTraceArea::textureSize(1.0f), 2);
    // A scene without models: nothing to trace, no negative grid.
    const RainTraceArea none = RainTraceArea::fromBounds({10000, 10000, 10000}, {-10000, -10000, -10000}, setup);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.gridWidth(), 0);
}

TEST(RainGeneration, HeightsAreReadFromTheDigitsWhereSomethingWasDrawn)
{
    RainHeightImages images;
    images.layout(2048, 512);
    EXPECT_EQ(images.segmentsX(), 2);
    EXPECT_EQ(images.segmentsZ(), 1);
    EXPECT_EQ(images.segmentWidth(), 1024);
    images.place(-512, -128, 1024, 256, -10.0f);
    paint(images, 300, 0, 10.0f); // second segment; 10000 thousandths: 0, 39, 55
    paint(images, -400, 10, 1234.567f);  // all three digits used
    EXPECT_FLOAT_EQ(images.heightAt(300, 0), 0.0f);
    EXPECT_NEAR(images.heightAt(-400, 10), 1224.567f, 0.001f);
    EXPECT_EQ(images.heightAt(-400, 20), RainHeightImages::kNoGround);  // alpha 0
    EXPECT_EQ(images.heightAt(600, 0), RainHeightImages::kNoGround); // outside
    images.clear();
    EXPECT_EQ(images.heightAt(300, 0), RainHeightImages::kNoGround); // no image
}

TEST(RainGeneration, CellsWithGroundGetASegmentAtTheirHeightsAndEmptyCellsNone)
{
    test::LogCapture log;
    KzRainMapData data("yard");
    const RainTraceArea area = RainTraceArea::fromBounds({0, 0, 0}, {20, 2, 10}, data.setup);
    RainHeightImages images;
    images.layout(area.textureWidth, area.textureHeight);
    images.place(area.centreX - area.sizeX / 2, area.centreZ - area.sizeZ / 2, area.sizeX, area.sizeZ, area.bottom);
    // Ground at 2 over the first cell only (x 0..10), and one texel up at 2000 in it.
    for (float x = 0; x < 10; x += 0.5f)
        for (float z = 0; z < 10; z += 0.5f)
            paint(images, x, z, 12.0f);
    paint(images, 3, 4, 2010.0f);
    ASSERT_TRUE(data.importFromTracer(images, area));
    EXPECT_EQ(data.gridWidth, 2);
    EXPECT_EQ(data.gridHeight, 1);
    EXPECT_EQ(data.origin, (Vector3{0, 0, 0}));
    EXPECT_EQ(data.cellTable, (std::vector<int32_t>{0, -1}));
    ASSERT_EQ(data.segments.size(), 1u);
    const KzMeshStream& stream = *data.segments[0].stream;
    ASSERT_EQ(stream.vertexCount(), KzRainMapData::kVertices);
    float highest = -2000.0f, lowest = 2000.0f;
    for (uint32_t v = 0; v < stream.vertexCount(); ++v) {
        float position[3];
        ASSERT_TRUE(stream.get(v, VertexComponent::Position, position));
        highest = std::max(highest, position[1]);
        lowest = std::min(lowest, position[1]);
    }
    EXPECT_EQ(lowest, 2.0f);
    EXPECT_NEAR(highest, 32767.0f / 32.0f, 1e-3f); // 2000 units is more than 16 bits hold: cut
    // Nothing drawn anywhere: no segment at all.
    images.clear();
    ASSERT_TRUE(data.importFromTracer(images, area));
    EXPECT_EQ(data.cellTable, (std::vector<int32_t>{-1, -1}));
    EXPECT_TRUE(data.segments.empty());
    // An empty area is refused.
    const RainTraceArea none = RainTraceArea::fromBounds({1, 1, 1}, {0, 0, 0}, data.setup);
    EXPECT_FALSE(data.importFromTracer(images, none));
    EXPECT_EQ(log.texts().back(), "Can't import rain map from rain render tracer");
}

} // namespace
} // namespace qm
