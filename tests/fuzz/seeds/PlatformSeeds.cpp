// Seeds of the platform readers: DDS files, cooked meshes, a physics snapshot and movies of
// both backends.
// Shader seeds come from tests/fuzz/seeds/shaders through qm-shaderasm (scripts/fuzz) and
// from the shader package (ShaderSeeds.cpp).
#include "Seeds.h"
#include "platform/gfx/texture/DdsFile.h"
#include "platform/movie/ffmpeg/FfmpegMovieWriter.h"
#include "platform/movie/synthetic/SyntheticMovie.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Cooking.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Scene.h"
#include "platform/physics/Sdk.h"
#include "platform/physics/Snapshot.h"

#include <string>
#include <vector>

namespace qm::fuzz {
namespace {

// Generates textures, cooked meshes, a scene snapshot and movies through the platform layer, with
// a separate entry point for each of the three areas. Texture content is computed from byte
// position, face and level, so no image files are needed. The physics part is one sequence in
// which later steps use earlier results: the cooked floor is a seed and also the mesh of the
// ground actor, and the snapshot is taken from the scene after one step. In each area a reported
// failure leaves the function early.
void dds(Seeds& seeds, const std::string& name, gfx::Format format, std::uint32_t edge, std::uint32_t levels,
         std::uint32_t faces)
{
    gfx::ImageInfo info;
    info.width = edge;
    info.height = edge;
    info.mipLevels = levels;
    info.format = format;
    // Exactly six faces make a cube texture; other counts are written as a plain one.
    info.resourceType = faces == 6 ? gfx::ResourceType::CubeTexture : gfx::ResourceType::Texture;
    const gfx::FormatLayout layout = gfx::formatLayout(format);
    std::vector<std::vector<std::uint8_t>> data;
    // Images are stored face by face, each with its whole mip chain before the next face begins.
    // The edge halves per level and stays at 1 once there: edge 8 with 4 levels gives 8, 4, 2, 1.
    for (std::uint32_t face = 0; face < faces; ++face)
        for (std::uint32_t level = 0, e = edge; level < levels; ++level, e = e > 1 ? e / 2 : 1) {
            // Rounds up to whole blocks, so a level smaller than a block still takes one. With a
            // block edge of 4, an edge of 8 gives (8 + 3) / 4 = 2 blocks and an edge of 2 gives 1.
            const std::uint32_t blocks = (e + layout.blockEdge - 1) / layout.blockEdge;
            std::vector<std::uint8_t> bytes(std::size_t(blocks) * blocks * layout.blockBytes);
            // The face and level terms shift the pattern, so the images differ: face 0 starts at 0
            // and face 1 at 11 on the first level. Values wrap at 256.
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = std::uint8_t(i * 37 + face * 11 + level);
            data.push_back(std::move(bytes));
        }
    std::vector<std::uint8_t> out;
    if (!gfx::DdsFile::write(info, faces, data, out))
        return seeds.fail("dds " + name);
    seeds.put("dds", name, out);
}

void ddsFiles(Seeds& seeds)
{
    dds(seeds, "argb.dds", gfx::Format::A8R8G8B8, 8, 4, 1);
    dds(seeds, "rgb565.dds", gfx::Format::R5G6B5, 4, 1, 1);
    dds(seeds, "l8.dds", gfx::Format::L8, 4, 3, 1);
    dds(seeds, "dxt1.dds", gfx::Format::DXT1, 8, 2, 1);
    dds(seeds, "dxt5.dds", gfx::Format::DXT5, 8, 1, 1);
    dds(seeds, "cube.dds", gfx::Format::X8R8G8B8, 4, 1, 6);
}

void physics(Seeds& seeds)
{
    using namespace phys;
    SdkCreateError error;
    auto sdk = createSdk("bullet", {}, error);
    if (!sdk)
        return seeds.fail("physics: no SDK");
    SceneDesc sceneDesc;
    sceneDesc.gravity = {0, -9.81f, 0};
    sceneDesc.maxTimestep = 0.0125f;
    sceneDesc.maxIter = 32;
    Scene* scene = sdk->createScene(sceneDesc);
    MaterialDesc ice;
    ice.dynamicFriction = 0.05f;
    // The floor's shape names this index in materialIndex below, so the two have to change
    // together.
    scene->setMaterial(2, ice);
    scene->setGroupCollisionFlag(1, 5, false);
    MeshDesc floor;
    floor.points = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // The triangles share the diagonal from corner 0 to corner 2, and both are wound so that their
    // normals point up. For the first, (20, 0, 20) x (20, 0, 0) = (0, 400, 0).
    floor.triangles = {{0, 2, 1}, {0, 3, 2}};
    std::vector<std::uint8_t> cooked;
    cookMesh(floor, cooked);
    seeds.put("physics_mesh", "floor", cooked);
    MeshDesc hull;
    hull.convex = true;
    // Points alone are given, without triangles. The fifth lies outside the tetrahedron of the
    // first four, as 1 + 1 + 1 is more than 1, so it is a corner of the hull too.
    hull.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    std::vector<std::uint8_t> cookedHull;
    if (!cookMesh(hull, cookedHull))
        return seeds.fail("physics: convex mesh");
    seeds.put("physics_mesh", "hull", cookedHull);
    ActorDesc ground;
    ShapeDesc mesh;
    mesh.type = ShapeType::Mesh;
    mesh.mesh = sdk->createMesh(cooked);
    mesh.materialIndex = 2;
    ground.shapes.push_back(mesh);
    scene->createActor(ground);
    ActorDesc box;
    box.globalPose.pos = {-3, 4, 0};
    box.hasBody = true;
    box.body.mass = 2.0f;
    ShapeDesc cube;
    cube.dimensions = {0.2f, 0.2f, 0.2f};
    box.shapes.push_back(cube);
    Actor* lamp = scene->createActor(box);
    JointDesc hinge;
    hinge.type = JointType::Revolute;
    hinge.actors[0] = lamp;
    // The anchor sits 1 above the box, which is at (-3, 4, 0), so the hinge holds it off its
    // centre.
    hinge.setGlobalAnchor({-3, 5, 0});
    scene->createJoint(hinge);
    // One step as long as maxTimestep. Its results are fetched before the snapshot is extracted.
    scene->simulate(0.0125f);
    scene->fetchResults(true);
    seeds.put("physics_snapshot", "scene", saveSnapshot(extractSnapshot(*sdk, "seed")));
}

void movies(Seeds& seeds)
{
    movie::SyntheticMovie synthetic;
    synthetic.info = {8, 4, 5, 25, 1, true};
    seeds.put("movie_range", "synthetic", synthetic.bytes());
    movie::MovieInfo info{16, 8, 6, 25, 1, false};
    // Fills 16 * 8 * 4 = 512 bytes a frame with a ramp whose slope is the frame number: number 0
    // gives all zeros, number 3 gives 0, 3, 6 and so on, wrapping at 256. Successive frames
    // therefore differ.
    const auto draw = [&](std::uint32_t number, std::uint8_t* bgra) {
        for (std::uint32_t i = 0; i < info.width * info.height * 4; ++i)
            bgra[i] = std::uint8_t(i * number);
    };
    for (const auto codec : {movie::FfmpegMovieWriter::Codec::Lossless, movie::FfmpegMovieWriter::Codec::Predicted}) {
        const auto bytes = movie::FfmpegMovieWriter::write(info, codec, draw);
        // An empty result is how a failed write shows here; the return also skips a codec still to
        // come.
        if (bytes.empty())
            return seeds.fail("movie");
        seeds.put("movie_range", codec == movie::FfmpegMovieWriter::Codec::Lossless ? "ffv1.mkv" : "mpeg4.mkv", bytes);
    }
}

} // namespace

void writeGfxSeeds(Seeds& seeds)
{
    ddsFiles(seeds);
}

void writePhysicsSeeds(Seeds& seeds)
{
    physics(seeds);
}

void writeMovieSeeds(Seeds& seeds)
{
    movies(seeds);
}

} // namespace qm::fuzz
