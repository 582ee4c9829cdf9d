/*
 * Runs the qm-mkdata and qm-pack programs on small text descriptions written to the fixture's
 * folder and checks what comes back. The first test follows one model the whole way: text to .mh4
 * and .mkz, into a package, through the database and ModelDataManager, then on to draw calls noted
 * by a recording device. The other two stop earlier, at the tool's exit code and messages or at a
 * header read straight from the written bytes. Tool output is looked up in out.txt, which the
 * assertions print or search.
 */
#include "SceneDataFixture.h"
#include "support/ToolRun.h"
#include "model/KzModelDefault.h"
#include "model/MeshInstance.h"
#include "model/ModelDataManager.h"
#include "model/ModelFactory.h"
#include "model/ModelHeader.h"
#include "model/ModelKinds.h"
#include "platform/gfx/Device.h"
#include "render/DeviceStateCache.h"
#include "render/RecordingRenderer.h"
#include "render/VertexDeclarationTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace qm {
namespace {

class ModelDataToolTest : public test::SceneDataFixture {
protected:
    void write(const std::string& name, const std::string& text) { test::writeText(folder, name, text); }
    std::string read(const std::string& name) { return test::readText(folder, name); }
    // Gives the program's exit code; 0 stands for success, and the tests read the messages from
    // out.txt afterwards.
    int tool(const char* name, const std::string& arguments) { return test::runTool(folder, name, arguments); }
};

// A model made by qm-mkdata and packed by qm-pack loads through the model data manager and
// reaches the device.
TEST_F(ModelDataToolTest, ModelFromTheToolLoadsFromPackagesAndDraws)
{
    // The body has four corners and two triangles on one bone, the lid three corners and no bone,
    // so the two elements take different vertex layouts further down. The _hide ending is part of
    // the input: the loaded element is called lid.
    write("chest.txt", "source 0 0 5\nelement body\n vertex 0 0 0 0 0\n vertex 1 0 0 1 0\n vertex 0 1 0 0 1\n"
                       " vertex 1 1 0 1 1\n triangle 0 1 2\n triangle 2 1 3\n bone root\n"
                       "element lid_hide\n kind 0\n material 6\n vertex 0 0 1\n vertex 1 0 1\n vertex 0 1 1\n triangle 0 1 2\n"
                       "zone open 0 1 0 0.5 0.5 0.5 bone hinge\n");
    write("logo.txt", "sprite logo logo_tex -5 10 100 50 0.5 alpha\n");
    ASSERT_EQ(tool("qm-mkdata", "model chest.txt chest.mh4"), 0) << read("out.txt");
    ASSERT_EQ(tool("qm-mkdata", "sprite logo.txt logo.mh4"), 0) << read("out.txt");
    ASSERT_EQ(tool("qm-mkdata", "--xml model chest.mh4 chest.xml"), 0) << read("out.txt");
    EXPECT_NE(read("chest.xml").find("<action_zone count='1'>"), std::string::npos) << read("chest.xml");
    // The commands above name just the .mh4 files, while the list also packs a .mkz for each
    // model, so it relies on qm-mkdata having written the data part beside the header.
    write("list.txt", ".mh4 - chest chest.mh4\n.mkz - chest chest.mkz\n.mh4 - logo logo.mh4\n.mkz - logo logo.mkz\n");
    ASSERT_EQ(tool("qm-pack", "scene000.pak list.txt"), 0) << read("out.txt");
    ASSERT_TRUE(db.build());

    test::RecordingRenderer r;
    ASSERT_TRUE(r.start(VideoSettings{}));
    VertexDeclarationTable declarations;
    declarations.create(r.device->device(), false);
    DeviceStateCache cache;
    cache.setDevice(r.device->device());
    cache.setDeclarations(&declarations);
    ModelServices services;
    // The lambda refers to r and cache, which are declared before the manager and so outlive it.
    services.device = [&] {
        MeshDevice d;
        d.target.device = r.device->device();
        d.cache = &cache;
        return d;
    };
    ModelDataManager models(context, services);
    ResourceEntry<KzModelData>& chest = models.findOrCreate("chest").entry();
    ASSERT_TRUE(chest.loadHeader(nullptr)) << ::testing::PrintToString(log.records().size());
    // Marking here leaves earlier calls out of the count, so the two buffers of each sort belong
    // to chest's two elements.
    r.mark();
    ASSERT_TRUE(chest.allocate(false));
    EXPECT_EQ(r.calls({"createVertexBuffer"}).size(), 2u);
    EXPECT_EQ(r.calls({"createIndexBuffer"}).size(), 2u);

    auto& model = static_cast<KzModelDefault&>(*chest.data()->model);
    EXPECT_EQ(model.sourceTransform.translation.z, 5.0f);
    ASSERT_EQ(model.elements.size(), 2u);
    EXPECT_EQ(model.elements[1]->name, "lid");
    EXPECT_EQ(model.elements[0]->levels[0].subsets[0].material.kind, MaterialDesc{}.kind);
    EXPECT_EQ(model.elements[1]->levels[0].subsets[0].material.kind, 6); // takes the scene's lights
    KzMesh& body = model.elements[0]->levels[0];
    EXPECT_TRUE(body.has(KzMesh::kAllocated));
    EXPECT_TRUE(body.indices.empty()); // the data part went after allocation
    ASSERT_EQ(r.device->device()->beginScene(), gfx::Result::Ok);
    r.mark();
    EXPECT_TRUE(body.drawSubset(services.device(), 0));
    EXPECT_EQ(r.calls({"drawIndexedPrimitive"}),
              std::vector<std::string>{"drawIndexedPrimitive(TRIANGLELIST, 0, 0, 4, 0, 2) -> OK"});

    // The boned element's vertices lie in full on its bone's palette place: a fixed-function
    // card's skinned copy, in the fall-back layout, follows the bone.
    EXPECT_EQ(body.streams.front()->typeId(), 5);
    EXPECT_EQ(model.elements[1]->levels[0].streams.front()->typeId(), 0);
    ASSERT_EQ(body.bones.size(), 1u);
    // Places count from 0 though the stored paletteSlot counts from 1, as the bone table test
    // below shows, so the first bone answers 0.
    EXPECT_EQ(body.bones[0].palettePlace(), 0);
    {
        MeshDevice fixed = services.device();
        fixed.target.fixedPipeline = true;
        MeshInstance instance(body);
        ASSERT_TRUE(instance.allocate(fixed));
        ASSERT_EQ(instance.streams.size(), 1u);
        ASSERT_NE(instance.streams[0], nullptr);
        EXPECT_EQ(instance.streams[0]->typeId(), 4);
        Pose raised;
        raised.translation = {0.0f, 2.0f, 0.0f};
        instance.skin(std::vector<Pose>{raised});
        Vector3 corner;
        // Vertex 3 is the corner at 1 1 0; its single bone is raised by 2 in y, which gives 1 3 0.
        instance.streams[0]->get(3, VertexComponent::Position, &corner.x);
        EXPECT_EQ(corner, (Vector3{1.0f, 3.0f, 0.0f}));
        instance.deallocate();
    }

    ResourceEntry<KzModelData>& logo = models.findOrCreate("logo").entry();
    ASSERT_TRUE(logo.loadHeader(nullptr));
    EXPECT_EQ(logo.data()->model->kind(), KzModel::KIND_SPRITE);
    // The sprite's empty data part loads, as a restored game's allocation of every model in use
    // asks of a shown screen.
    EXPECT_TRUE(logo.allocate(false));
    models.releaseAll();

    write("odd.txt", "element body\n vertex 0 0 0\n material 62\n");
    EXPECT_NE(tool("qm-mkdata", "model odd.txt odd.mh4"), 0);
    EXPECT_NE(read("out.txt").find("line 3: material kind must be 0..61"), std::string::npos) << read("out.txt");
}

// Each number of a vertex, a zone and the source, set in turn to a value beyond the streams'
// bound and to one of a NaN, an infinity and a value no float holds, is refused with its line.
TEST_F(ModelDataToolTest, ANumberNotFiniteOrOutOfBoundsIsRefusedWithItsLine)
{
    struct Line {
        const char* word;
        int32_t numbers;
        const char* after;
    };
    const Line lines[] = {{"vertex", 5, ""}, {"zone z", 6, " bone b"}, {"source", 3, ""}};
    const char* const unreadable[] = {"nan", "-inf", "1e39"};
    int32_t turn = 0;
    for (const Line& line : lines) {
        for (int32_t field = 0; field < line.numbers; ++field) {
            // turn moves on once per field, so the unreadable values alternate: the first vertex
            // number meets nan, the second -inf, the third 1e39, the fourth nan again. 1e39 is
            // past the largest float, about 3.4e38.
            for (const char* bad : {"-2e6", unreadable[turn++ % 3]}) {
                std::string text = "element body\n" + std::string(line.word);
                for (int32_t i = 0; i < line.numbers; ++i)
                    text += i == field ? std::string(" ") + bad : " 1";
                text += std::string(line.after) + "\n";
                write("bad.txt", text);
                EXPECT_NE(tool("qm-mkdata", "model bad.txt bad.mh4"), 0) << text;
                EXPECT_NE(read("out.txt").find("line 2: "), std::string::npos) << text << read("out.txt");
            }
        }
    }
    // One million in either direction is still inside the bound, a vertex may give three numbers
    // or five, and a zone may leave out its bone.
    write("good.txt", "element body\n vertex 1e6 -1e6 0 0.5 2\n vertex 0 0 0\nzone z 0 0 0 1 1 1\n");
    EXPECT_EQ(tool("qm-mkdata", "model good.txt good.mh4"), 0) << read("out.txt");
}

// Random skeletons, names repeated and some bones moving the root, then one of 65,536
// bones: the bone table is sorted by name, a bone moves the root when any of its lines
// said so, and a skinned element's first 255 bones take the palette places in order.
TEST_F(ModelDataToolTest, BoneTablesOfRandomAndLargeSkeletonsKeepTheirOrderAndFlags)
{
    std::mt19937 random(85);
    for (int32_t round = 0; round < 7; ++round) {
        const int32_t count = round == 6 ? 65536 : std::uniform_int_distribution<int32_t>(1, 400)(random);
        // Names are drawn from a pool no larger than the bone count, so repeats are likely, even
        // in the last round, where 65,536 draws are made from as many names.
        const int32_t names = round == 6 ? count : std::uniform_int_distribution<int32_t>(1, count)(random);
        std::string text = "element body\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n triangle 0 1 2\n";
        std::vector<std::string> bones;
        std::set<std::string> motion;
        for (int32_t i = 0; i < count; ++i) {
            bones.push_back("b" + std::to_string(std::uniform_int_distribution<int32_t>(0, names - 1)(random)));
            const bool moves = random() % 4 == 0;
            // The flag belongs to the name: one motion line is enough to mark the rows of that
            // name, including those whose own line did not ask.
            if (moves)
                motion.insert(bones.back());
            text += " bone " + bones.back() + (moves ? " motion\n" : "\n");
        }
        write("skeleton.txt", text);
        ASSERT_EQ(tool("qm-mkdata", "model skeleton.txt skeleton.mh4"), 0) << read("out.txt");

        const std::string bytes = read("skeleton.mh4");
        MemoryStream stream(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
        ModelFactory factory;
        registerBuiltInModelKinds(factory, nullptr);
        std::unique_ptr<KzModel> model;
        ASSERT_GT(readModelHeader(stream, factory, model, "skeleton"), 0);
        const std::vector<MeshBone>& table = static_cast<KzModelDefault&>(*model).elements[0]->levels[0].bones;
        // Text order, not number order: b10 comes before b2. Repeated names stay as separate rows,
        // which is why the sizes must match.
        std::sort(bones.begin(), bones.end());
        ASSERT_EQ(table.size(), bones.size());
        for (size_t i = 0; i < bones.size(); ++i) {
            EXPECT_EQ(table[i].name, bones[i]);
            const bool moves = motion.count(bones[i]) > 0;
            // Row 0 gets slot 1 and row 254 slot 255; from row 255 on the slot is 0, meaning no
            // palette place.
            const uint32_t place = i < 255 ? uint32_t(i + 1) : 0u;
            EXPECT_EQ(table[i].paletteSlot, place | (moves ? MeshBone::kRootMotionBit : 0u)) << i;
        }
        model->release(0);
    }
}

} // namespace
} // namespace qm
