#include "MaterialFixture.h"
#include "render/DynamicBatch.h"
#include "render/ParticleQuadElement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

namespace qm {
namespace {

class DynamicBatchTest : public test::MaterialFixture {
protected:
    void SetUp() override
    {
        start({dds("diff")}, true);
        ASSERT_EQ(owned->beginScene(), gfx::Result::Ok);
    }
    void TearDown() override { owned->endScene(); }

    bool addTriangles(int32_t count, Material* material, const std::vector<uint32_t>& colours = {0xFF00FF00u})
    {
        positions.assign(size_t(count) * 3, 0.0f);
        for (int32_t i = 0; i < count; ++i)
            positions[size_t(i) * 3] = float(i);
        return batch.add(DynamicBatch::Triangles, nullptr, positions.data(), nullptr, count, colours.data(),
                         int32_t(colours.size()), material);
    }

    std::vector<std::string> lines(const std::string& part) const
    {
        std::vector<std::string> out;
        for (const std::string& line : factory.transcript().since(mark_))
            if (line.find(part) != std::string::npos)
                out.push_back(line);
        return out;
    }
    void mark() { mark_ = factory.transcript().count(); }

    // The colour of vertex i as the buffer holds it.
    uint32_t colourAt(int32_t i)
    {
        void* data = nullptr;
        EXPECT_EQ(batch.buffer()->lock(0, 0, data, gfx::lock::ReadOnly), gfx::Result::Ok);
        uint32_t c = 0;
        std::memcpy(&c, static_cast<uint8_t*>(data) + size_t(i) * DynamicBatch::kStride + 24, 4);
        batch.buffer()->unlock();
        return c;
    }

    DynamicBatch batch;
    std::vector<float> positions;
    size_t mark_ = 0;
};

TEST_F(DynamicBatchTest, TooManyVerticesAreRefusedAndAFullBufferRestartsWithDiscard)
{
    EXPECT_FALSE(addTriangles(50001, nullptr));
    EXPECT_EQ(batch.written(), 0);
    ASSERT_TRUE(addTriangles(9, nullptr)); // the first fill appends
    EXPECT_EQ(batch.written(), 9);
    mark();
    ASSERT_TRUE(addTriangles(50000, nullptr));
    const auto draws = lines("drawPrimitive(");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NE(draws[0].find("(TRIANGLELIST, 0, 3)"), std::string::npos) << draws[0];
    const auto locks = lines(".lock(");
    ASSERT_FALSE(locks.empty());
    EXPECT_NE(locks.back().find("lock(0, 0x001B7740, 0x00002000)"), std::string::npos) << locks.back();
    EXPECT_EQ(batch.written(), 50000);
    EXPECT_EQ(batch.drawn(), 0);
}

TEST_F(DynamicBatchTest, EquivalentMaterialsShareOneDrawAndOneColourColoursAll)
{
    Material a, b;
    a.init(desc(3));
    b.init(desc(3));
    ASSERT_TRUE(a.allocate() && b.allocate());
    mark();
    ASSERT_TRUE(addTriangles(3, &a, {0x80FF0000u}));
    ASSERT_TRUE(addTriangles(6, &b));
    EXPECT_TRUE(lines("drawPrimitive(").empty());
    EXPECT_EQ(colourAt(2), 0x80FF0000u);
    EXPECT_EQ(colourAt(8), 0xFF00FF00u);
    ASSERT_TRUE(batch.flush());
    const auto draws = lines("drawPrimitive(");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NE(draws[0].find("(TRIANGLELIST, 0, 3)"), std::string::npos) << draws[0];
    EXPECT_EQ(batch.kind(), DynamicBatch::None);
    EXPECT_TRUE(batch.flush()); // nothing pending

    // Another blend mode is another state: the pending part is drawn first.
    b.setBlendMode(7);
    mark();
    ASSERT_TRUE(addTriangles(3, &a));
    ASSERT_TRUE(addTriangles(3, &b));
    EXPECT_EQ(lines("drawPrimitive(").size(), 1u);
    a.releaseTextures(false);
    b.releaseTextures(false);
}

// A load may delete a particle between two frames: the batch must not look at the material
// of vertices it has already drawn.
TEST_F(DynamicBatchTest, TheMaterialOfDrawnVerticesIsNotReadAgain)
{
    auto gone = std::make_unique<Material>();
    Material kept;
    gone->init(desc(3));
    kept.init(desc(3));
    ASSERT_TRUE(gone->allocate() && kept.allocate());
    ASSERT_TRUE(addTriangles(3, gone.get()));
    ASSERT_TRUE(batch.flush());
    gone->releaseTextures(false);
    gone.reset();
    mark();
    ASSERT_TRUE(addTriangles(3, &kept)); // appended after the drawn part
    EXPECT_EQ(batch.written(), 6);
    ASSERT_TRUE(batch.flush());
    const auto draws = lines("drawPrimitive(");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NE(draws[0].find("(TRIANGLELIST, 3, 1)"), std::string::npos) << draws[0];
    kept.releaseTextures(false);
}

TEST_F(DynamicBatchTest, TheFirstAdditionAfterTheFrameEndRefillsFromTheStart)
{
    ASSERT_TRUE(addTriangles(6, nullptr));
    mark();
    batch.endFrame();
    EXPECT_EQ(lines("drawPrimitive(").size(), 1u);
    EXPECT_TRUE(batch.flags() & DynamicBatch::kRestart);
    mark();
    ASSERT_TRUE(addTriangles(3, nullptr));
    const auto locks = lines(".lock(");
    ASSERT_FALSE(locks.empty());
    EXPECT_NE(locks.back().find("lock(0, 108, 0x00002000)"), std::string::npos) << locks.back();
    EXPECT_FALSE(batch.flags() & DynamicBatch::kRestart);
    EXPECT_EQ(batch.written(), 3);
}

TEST_F(DynamicBatchTest, QuadKindsBuildTwoTrianglesAndUnknownKindsNone)
{
    std::vector<ParticleQuadElement> quads(2);
    quads[0].used = 1;
    quads[0].red = 2.0f; // clamped in the record
    quads[0].green = std::numeric_limits<float>::quiet_NaN();
    quads[0].alpha = 0.5f;
    quads[0].direction = {0.0f, 0.0f, 1.0f};
    EXPECT_FALSE(batch.addQuadElements(std::span(quads).subspan(1), nullptr, 0, false)); // nothing used
    for (int32_t kind = 0; kind <= 5; ++kind) {
        batch.reset();
        ASSERT_TRUE(batch.addQuadElements(quads, nullptr, kind, false)) << kind;
        EXPECT_EQ(batch.written(), 6) << kind;
        // Channels scaled by 255 and truncated; a NaN one is 0.
        EXPECT_EQ(colourAt(5), 0x7FFF00FFu) << kind;
    }
    EXPECT_EQ(quads[0].red, 1.0f);
    batch.reset();
    EXPECT_FALSE(batch.addQuadElements(quads, nullptr, 6, false));
    EXPECT_EQ(batch.written(), 0);

    // Kind 5 lies flat: every corner at the centre's height.
    batch.reset();
    ASSERT_TRUE(batch.addQuadElements(quads, nullptr, 5, false));
    void* data = nullptr;
    ASSERT_EQ(batch.buffer()->lock(0, 0, data, gfx::lock::ReadOnly), gfx::Result::Ok);
    for (int i = 0; i < 6; ++i) {
        float y = 1.0f;
        std::memcpy(&y, static_cast<uint8_t*>(data) + i * DynamicBatch::kStride + 4, 4);
        EXPECT_EQ(y, 0.0f) << i;
    }
    batch.buffer()->unlock();
}

// Only used elements take room: elements that would not all fit append when their used
// ones do, and a quad written after unused ones follows the last vertex written.
TEST_F(DynamicBatchTest, OnlyUsedQuadsTakeRoom)
{
    std::vector<ParticleQuadElement> quads(4);
    quads[1].used = quads[3].used = 1;
    ASSERT_TRUE(addTriangles(DynamicBatch::kCapacity - 15, nullptr)); // room for 15
    mark();
    ASSERT_TRUE(batch.addQuadElements(quads, nullptr, 0, false));
    EXPECT_EQ(batch.written(), DynamicBatch::kCapacity - 3);
    EXPECT_TRUE(lines("drawPrimitive(").empty()) << "appended without a flush";
    ASSERT_TRUE(batch.addQuadElements(std::span(quads).subspan(2), nullptr, 0, false));
    EXPECT_EQ(batch.written(), 6) << "no room: drawn, then from the start";
    EXPECT_EQ(lines("drawPrimitive(").size(), 1u);
    ASSERT_TRUE(batch.addQuadElements(quads, nullptr, 0, false));
    EXPECT_EQ(batch.written(), 18);
    ASSERT_TRUE(addTriangles(3, nullptr));
    EXPECT_EQ(batch.written(), 21);
    EXPECT_EQ(colourAt(18), 0xFF00FF00u) << "the triangle follows the quads";
    EXPECT_NE(colourAt(17), 0xFF00FF00u);
}

// The usual writing of quads against the corner-by-corner one on the same elements: the
// bytes of every vertex and the clamped records, for each kind, in the scene under a turned
// camera and on the overlay, with signed zeros, a flipped texture rectangle, channels that
// are NaN, infinite, just outside [0, 1] or at a half step of 255, and a centre at infinite
// depth (which the overlay flattens). Neither writes a normal or past its vertices.
TEST_F(DynamicBatchTest, QuadsAreWrittenAsCornerByCornerWould)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    gfx::Matrix inverse = gfx::Matrix::identity();
    inverse.m[0][0] = inverse.m[2][2] = 0.6f;
    inverse.m[0][2] = 0.8f;
    inverse.m[2][0] = -0.8f;
    inverse.m[3][0] = 5.0f;
    inverse.m[3][2] = -3.0f;
    set.engineValues().viewInverse = inverse;
    std::vector<ParticleQuadElement> quads(5);
    quads[0] = {1, 0.25f, 0.5f, -0.25f, 0.25f, 0.9f, 2.0f, -1.0f, 0.5f, {-0.0f, 1.5f, -2.0f}, 0.3f,
                {0.0f, 1.0f, -0.0f}, 0.7f, {0.6f, 0.8f, 0.0f}};
    quads[1] = {1, -0.0f, 0.0f, 0.5f, -0.5f, 0.1f, 0.2f, 0.3f, 1.0f, {3.0f, -0.0f, 0.0f}, 1.0f,
                {-0.6f, 0.0f, 0.8f}, 0.5f, {0.0f, 0.0f, 1.0f}};
    quads[2].used = 0;
    quads[3] = {1, 0.5f, 0.75f, 0.5f, 0.25f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f, -0.0f,
                {-0.0f, -0.0f, -0.0f}, 0.0f, {0.0f, -1.0f, 0.0f}, -0.0f, {0.0f, -0.0f, 1.0f}};
    quads[4] = {1, 0.125f, 0.0f, 0.125f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, {1e-3f, 2e3f, -7.0f}, 2.5f,
                {0.0f, 0.0f, 1.0f}, 1.25f, {0.3f, -0.4f, 0.5f}};
    quads.push_back({1, 0.75f, -0.0f, 0.25f, -0.125f, kInf, -kInf, kNaN, kNaN, {2.0f, -1.0f, kInf}, 0.5f,
                     {0.8f, 0.6f, 0.0f}, 0.25f, {0.0f, 1.0f, 0.0f}});
    quads.push_back({1, 0.0f, 0.0f, 1.0f, 1.0f, 1.0000001f, -1e-45f, 3.5f / 255.0f, 200.5f / 255.0f,
                     {0.5f, 0.25f, 4.0f}, 0.75f, {-1.0f, 0.0f, 0.0f}, 0.5f, {1.0f, 0.0f, 0.0f}});
    // Bytes the batch must leave as they are: the normals, and past the vertices written.
    constexpr uint8_t kUntouched = 0x5A;
    constexpr size_t kFilled = 64 * DynamicBatch::kStride;
    const auto fill = [&] {
        void* data = nullptr;
        ASSERT_EQ(batch.buffer()->lock(0, 0, data, 0), gfx::Result::Ok);
        std::memset(data, kUntouched, kFilled);
        batch.buffer()->unlock();
    };
    const auto vertexBytes = [&] {
        void* data = nullptr;
        EXPECT_EQ(batch.buffer()->lock(0, 0, data, gfx::lock::ReadOnly), gfx::Result::Ok);
        const auto* bytes = static_cast<const uint8_t*>(data);
        std::vector<uint8_t> out;
        for (int32_t i = 0; i < batch.written(); ++i) {
            const uint8_t* v = bytes + size_t(i) * DynamicBatch::kStride;
            out.insert(out.end(), v, v + 12);      // position
            out.insert(out.end(), v + 24, v + 36); // colour, texture coordinates
            for (int k = 12; k < 24; ++k)
                EXPECT_EQ(v[k], kUntouched) << "normal byte " << k << " of vertex " << i;
        }
        for (size_t k = size_t(batch.written()) * DynamicBatch::kStride; k < kFilled; ++k)
            EXPECT_EQ(bytes[k], kUntouched) << "byte " << k << " past the vertices";
        batch.buffer()->unlock();
        return out;
    };
    const auto recordBytes = [](const std::vector<ParticleQuadElement>& records) {
        std::vector<uint8_t> out;
        for (const ParticleQuadElement& e : records) {
            const auto* from = reinterpret_cast<const uint8_t*>(&e.left);
            out.push_back(e.used);
            out.insert(out.end(), from, from + (sizeof e - offsetof(ParticleQuadElement, left)));
        }
        return out;
    };
    ASSERT_TRUE(batch.create(DynamicBatch::kCapacity));
    for (bool overlay : {false, true}) {
        for (int32_t kind = 0; kind <= 5; ++kind) {
            std::vector<uint8_t> vertices[2], records[2];
            for (int general = 0; general < 2; ++general) {
                DynamicBatch::setGeneralPath(general == 1);
                std::vector<ParticleQuadElement> copy = quads;
                // Facing the camera from infinitely far, the quad's axes are NaN, whose sign
                // the compiler need not keep.
                copy[5].used = kind != 1;
                batch.reset();
                fill();
                ASSERT_TRUE(batch.addQuadElements(copy, nullptr, kind, overlay)) << kind;
                ASSERT_EQ(batch.written(), kind == 1 ? 30 : 36) << kind;
                vertices[general] = vertexBytes();
                records[general] = recordBytes(copy);
            }
            DynamicBatch::setGeneralPath(false);
            EXPECT_TRUE(vertices[0] == vertices[1]) << "kind " << kind << ", overlay " << overlay;
            EXPECT_TRUE(records[0] == records[1]) << "kind " << kind << ", overlay " << overlay;
        }
    }
}

TEST_F(DynamicBatchTest, RenderFlagsAddASecondPassAndThreeCameraLights)
{
    gfx::Matrix view = gfx::Matrix::identity();
    view.m[2][2] = -1.0f;
    view.m[3][0] = 5.0f;
    set.engineValues().view = view;
    env.hasCamera = true;
    ASSERT_TRUE(batch.create(DynamicBatch::kCapacity)); // creation clears the render flags
    batch.setFlags(DynamicBatch::kTwoPasses | DynamicBatch::kLit);
    ASSERT_TRUE(addTriangles(3, nullptr));
    mark();
    ASSERT_TRUE(batch.flush());
    const auto draws = lines("drawPrimitive(");
    ASSERT_EQ(draws.size(), 2u); // the same range twice
    EXPECT_EQ(draws[0], draws[1]);
    EXPECT_EQ(renderState(DeviceStateCache::TEXTUREFACTOR), 0x80FFFFFFu);
    EXPECT_EQ(renderState(DeviceStateCache::LIGHTING), 1u);
    EXPECT_EQ(set.drawState().blendMode, 2);
    EXPECT_EQ(set.drawState().cullMode, 2);
    const auto lights = lines("setLight(0");
    ASSERT_FALSE(lights.empty());
    const std::string lit = lights.back();
    EXPECT_NE(lit.find("diffuse=[0.1 0.1 0.1 0]"), std::string::npos) << lit;
    EXPECT_NE(lit.find("position=[5 0 0] direction=[-0 -0 1]"), std::string::npos) << lit;

    // Later lit flushes keep the lights of the first, whatever the camera does.
    set.engineValues().view = gfx::Matrix::identity();
    ASSERT_TRUE(addTriangles(3, nullptr));
    mark();
    ASSERT_TRUE(batch.flush());
    ASSERT_FALSE(lines("setLight(0").empty());
    EXPECT_EQ(lines("setLight(0").back(), lit);
}

} // namespace
} // namespace qm
