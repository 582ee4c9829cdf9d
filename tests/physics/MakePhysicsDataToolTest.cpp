/*
 * Runs the data tools on small text descriptions and checks what comes out of them. The first test
 * takes a ground mesh, a crate and one surface through conversion, an XML dump and packing, then
 * loads the pack into the fixture's physics scene, where it steps the simulation and queries the
 * ground. The second feeds the converter values beyond its limits and matches the error text in
 * out.txt. Each step reads files that an earlier step wrote in the same folder, so the order of
 * the calls matters.
 */
#include "PhysicsTestFixture.h"
#include "support/ToolRun.h"

#include "physics/PhysicsModel.h"
#include "physics/SurfaceDataManager.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Scene.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qm::test {
namespace {

class MakePhysicsDataTool : public PhysicsTestFixture {
protected:
    void write(const std::string& name, const std::string& text) { test::writeText(folder, name, text); }
    std::string read(const std::string& name) { return test::readText(folder, name); }
    int tool(const char* name, const std::string& arguments) { return test::runTool(folder, name, arguments); }
};

// A scene whose collision geometry and surfaces come from the tools stands in its physics
// scene, answers rays and ground queries, and holds up a falling crate.
TEST_F(MakePhysicsDataTool, SceneCollisionFromTheToolStandsInThePhysicsScene)
{
    // The four vertices span a 20 by 20 square at y = 0, wound so that both triangles face up. The
    // last number of a triangle is its material slot: 0 2 1 has slot 1 (stone) and covers x > z, 0
    // 3 2 has slot 0 (mud) and covers x < z.
    write("yard.txt", "# the yard's ground and a crate\n"
                      "rigit mesh ground flags static group 0 material mud material stone\n"
                      "vertex -10 0 -10\nvertex 10 0 -10\nvertex 10 0 10\nvertex -10 0 10\n"
                      "triangle 0 2 1 1\ntriangle 0 3 2 0\n"
                      "rigit box crate 0.5 0.5 0.5 at 3 4 3 mass 2 material stone\n");
    // Stone gets a surface file and mud gets none, so mud has to fall back to the default surface
    // whose log line is checked at the end.
    write("stone.txt", "[surface]\nname = stone\ndynamicFriction = 0.7\nstaticFriction = 0.9\nRestitution = 0.1\n"
                       "restitution = min\nfriction = max\nSpring = false\nspring_spring = 0\nspring_damper = 0\n"
                       "spring_value = 0\nAnysotropic = false\n"
                       "dynamicFrictionV = 0\nstaticFrictionV = 0\n");
    ASSERT_EQ(tool("qm-mkdata", "physics yard.txt yard.fh4"), 0) << read("out.txt");
    ASSERT_EQ(tool("qm-mkdata", "surface stone.txt stone.mat"), 0) << read("out.txt");
    ASSERT_EQ(tool("qm-mkdata", "--xml physics yard.fh4 yard.xml"), 0) << read("out.txt");
    const std::string xml = read("yard.xml");
    EXPECT_NE(xml.find("<rigit id='ground' type='mesh'"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<material name='stone'/>"), std::string::npos) << xml;
    write("list.txt", ".fh4 - yard yard.fh4\n.fkz - yard yard.fkz\n.mat - stone stone.mat\n");
    ASSERT_EQ(tool("qm-pack", "physics000.pak list.txt"), 0) << read("out.txt");
    ASSERT_TRUE(db.build());

    ASSERT_TRUE(scene->push());
    PhysicsModel* yard = scene->createPhysicsModel("yard");
    ASSERT_NE(yard, nullptr);
    ASSERT_EQ(yard->elements().size(), 2u);
    // 120 steps make two seconds. The crate's centre starts at y = 4 and comes to rest at its half
    // height, 0.5.
    run(120, 1.0 / 60.0);
    EXPECT_NEAR(yard->elements()[1].actor->globalPose().pos.y, 0.5f, 0.05f);

    const PhysicsSurface* ground = scene->surfaceBelow({-5, 0, 5}, 1.0f, 0xffffffffu);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->name, "mud");
    ground = scene->surfaceBelow({5, 0, -5}, 1.0f, 0xffffffffu);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->name, "stone");
    ASSERT_NE(ground->record, nullptr);
    EXPECT_FLOAT_EQ(ground->record->staticFriction, 0.9f);
    EXPECT_TRUE(logged("Can't find physics surface with name [mud]. Create missed surface with default properties"));
}

// The tool refuses what the engine would refuse to build, naming the line and the rigit.
TEST_F(MakePhysicsDataTool, ValuesOutOfTheBodiesBoundsAreRefused)
{
    const struct {
        const char* line;
        const char* what;
    } cases[] = {
        {"rigit box crate 0.5 0.5 0.5 mass 1e-40", "mass"},
        {"rigit box crate 0.01 0.01 0.01 mass 0.0004", "mass"},
        {"rigit box crate 0.01 0.0004 0.01", "size"},
        {"rigit box crate 0.5 0.5 0.5 mass 1e9", "mass"},
        {"rigit box crate 0 0.5 0.5", "size"},
        {"rigit box crate -0 -0 -0", "size"},
        {"rigit sphere crate 1e-20", "size"},
        {"rigit capsule crate 1 1e30", "size"},
        {"rigit box crate 0.5 0.5 0.5 at 0 1e30 0", "pose"},
    };
    for (const auto& c : cases) {
        write("bad.txt", std::string("rigit mesh ground flags static\n") + c.line + "\n");
        EXPECT_NE(tool("qm-mkdata", "physics bad.txt bad.fh4"), 0) << c.line;
        EXPECT_NE(read("out.txt").find(std::string("line 2: rigit [crate] ") + c.what + " out of bounds"),
                  std::string::npos)
            << c.line << ": " << read("out.txt");
    }
    // These values lie just inside the limits: 0.0005 passes as a size and as a mass, where 0.0004
    // was refused above.
    write("fine.txt", "rigit box coin 0.01 0.0005 0.01 mass 0.0005\nrigit sphere ball 500 mass 1e6\n");
    EXPECT_EQ(tool("qm-mkdata", "physics fine.txt fine.fh4"), 0) << read("out.txt");
}

} // namespace
} // namespace qm::test
