// The scene camera's matrices on OpenGL (llvmpipe when headless): a small quad placed in
// the world lands on the device where the camera's own screen projection puts it. Without
// a context the test fails.
#include "GlFixture.h"
#include "camera/SceneCamera.h"
#include "objects/ObjectRepository.h"
#include "platform/gfx/DrawTypes.h"
#include "scene/Scene.h"

#include <cstring>

namespace qm::test {
namespace {

using namespace qm::gfx;

struct Vertex {
    float x, y, z;
    std::uint32_t color;
};

const VertexElement kElements[] = {
    {0, 0, DeclType::Float3, DeclMethod::Default, DeclUsage::Position, 0},
    {0, 12, DeclType::Color, DeclMethod::Default, DeclUsage::Color, 0},
    declEnd(),
};

Matrix deviceMatrix(const Matrix4& m)
{
    Matrix out;
    std::memcpy(out.m, m.m, sizeof out.m);
    return out;
}

class SceneCameraGlTest : public gfx::test::GlFixture {
protected:
    void SetUp() override
    {
        GlFixture::SetUp();
        ObjectRepository::setCurrent(&repository);
    }
    void TearDown() override
    {
        camera.reset();
        scene.reset();
        ObjectRepository::setCurrent(nullptr);
    }

    // A red square of half size 0.3 across Y and Z around the point (facing the X axis),
    // drawn through the camera.
    void drawSquareAt(const qm::Vector3& p)
    {
        const float h = 0.3f;
        const std::uint32_t red = 0xFFFF0000;
        const Vertex quad[] = {{p.x, p.y + h, p.z - h, red}, {p.x, p.y + h, p.z + h, red},
                               {p.x, p.y - h, p.z - h, red}, {p.x, p.y - h, p.z + h, red}};
        ASSERT_EQ(device->createVertexBuffer(sizeof quad, usage::WriteOnly, 0, Pool::Managed, buffer), Result::Ok);
        void* data = nullptr;
        ASSERT_EQ(buffer->lock(0, 0, data, 0), Result::Ok);
        std::memcpy(data, quad, sizeof quad);
        ASSERT_EQ(buffer->unlock(), Result::Ok);
        ASSERT_EQ(device->createVertexDeclaration(kElements, declaration), Result::Ok);
        device->setVertexDeclaration(declaration.get());
        device->setStreamSource(0, buffer.get(), 0, sizeof(Vertex));
        device->setRenderState(RenderState::CullMode, static_cast<std::uint32_t>(Cull::None));
        device->setRenderState(RenderState::Lighting, 0);
        device->setTextureStageState(0, TextureStageState::ColorOp, static_cast<std::uint32_t>(TextureOp::SelectArg1));
        device->setTextureStageState(0, TextureStageState::ColorArg1, texarg::Diffuse);
        const CameraMatrices m = camera->matrices();
        device->setTransform(TransformSlot::World, Matrix::identity());
        device->setTransform(TransformSlot::View, deviceMatrix(m.view));
        device->setTransform(TransformSlot::Projection, deviceMatrix(m.projection));
        device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(device->beginScene(), Result::Ok);
        EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::Ok);
        ASSERT_EQ(device->endScene(), Result::Ok);
    }

    ObjectRepository repository;
    std::unique_ptr<Scene> scene = std::make_unique<Scene>("yard");
    std::unique_ptr<SceneCamera> camera = std::make_unique<SceneCamera>(*scene, "main");
    Ref<VertexBuffer> buffer;
    Ref<VertexDeclaration> declaration;
};

TEST_F(SceneCameraGlTest, AFramedSquareLandsWhereTheCameraProjectsIt)
{
    // The camera stands at (-20, 0, 0) looking along +X; the square lies 10 ahead, up and
    // to the right, facing it.
    Pose facing;
    facing.rotation = qm::Matrix3{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
    facing.translation = {-20.0f, 0.0f, 0.0f};
    camera->setPose(facing);
    const qm::Vector3 point{-10.0f, 1.5f, 2.0f};
    const qm::Vector3 screen = camera->projectToScreen(point);
    ASSERT_GT(screen.x, 600.0f);
    ASSERT_LT(screen.y, 300.0f);
    drawSquareAt(point);
    const std::vector<std::uint32_t> pixels = readBackBuffer();
    const auto px = std::uint32_t(screen.x * kSize / 1024.0f);
    const auto py = std::uint32_t(screen.y * kSize / 768.0f);
    EXPECT_EQ(pixel(pixels, px, py) & 0xFFFFFF, 0xFF0000u) << px << " " << py;
    // The mirrored place on the screen and the centre stay clear.
    EXPECT_EQ(pixel(pixels, kSize - 1 - px, py) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixel(pixels, kSize / 2, kSize / 2) & 0xFFFFFF, 0u);
}

} // namespace
} // namespace qm::test
