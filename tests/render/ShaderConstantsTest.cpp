/*
 * Follows shader constants from a shader's constant table to the registers of a recording device.
 * The helpers build shaders that consist of little more than such a table, and the fixture packs a
 * vertex and a pixel shader into an in-memory container, loads both entries from it and selects
 * them. Tests then set values through an entry's binders, which are addressed by variable number,
 * and call commit(), where shaders are created on first use and values are uploaded. Results are
 * read back from the registers or counted in the device's transcript, from a mark taken just
 * before the step under test.
 */
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "platform/gfx/recording/RecordingDevice.h"
#include "platform/gfx/recording/RecordingFactory.h"
#include "platform/gfx/shader/ShaderEncoder.h"
#include "platform/gfx/shader/ShaderTokens.h"
#include "render/D3dErrorText.h"
#include "render/DeviceStateCache.h"
#include "render/ResourceContainer.h"
#include "render/ResourceContainerWriter.h"
#include "render/shader/ShaderEntry.h"
#include "render/shader/ShaderSet.h"
#include "render/shader/VertexDataMatrixArray.h"
#include "render/shader/VertexDataScalarArray.h"
#include "render/shader/VertexDataVector.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qm {
namespace {

using gfx::ConstantInfo;
using gfx::ParameterClass;
using gfx::ParameterType;
using gfx::RegisterSet;

// Describes one constant as a compiler's table would. Vectors, scalars, samplers and structures
// count one register per element, matrices one per row or per column depending on their class.
ConstantInfo constant(std::string name, uint16_t reg, ParameterClass cls, uint16_t rows, uint16_t columns,
                      uint16_t elements = 1, RegisterSet set = RegisterSet::Float4,
                      ParameterType type = ParameterType::Float)
{
    ConstantInfo c;
    c.name = std::move(name);
    c.registerSet = set;
    c.registerIndex = reg;
    c.parameterClass = cls;
    c.type = type;
    c.rows = rows;
    c.columns = columns;
    c.elements = elements;
    // For example a 3 x 4 matrix stored by rows with 78 elements takes 3 * 78 = 234 registers,
    // while a 4 x 4 matrix stored by columns takes 4.
    const uint16_t perElement = cls == ParameterClass::MatrixRows ? rows : (cls == ParameterClass::MatrixColumns ? columns : 1);
    c.registerCount = uint16_t(perElement * elements);
    return c;
}

// A shader of the given kind whose code is only its constant table.
std::vector<uint8_t> shaderBytes(bool pixel, std::vector<ConstantInfo> constants)
{
    gfx::ShaderProgram program;
    program.version = {pixel ? gfx::ShaderType::Pixel : gfx::ShaderType::Vertex, 2, 0};
    gfx::ConstantTableData table;
    table.creator = "test";
    table.version = program.version.token();
    table.target = program.version.name();
    table.constants = std::move(constants);
    // The table travels inside a comment instruction, the place where the constant table of
    // compiled Direct3D 9 shaders is found.
    gfx::ShaderInstruction comment;
    comment.opcode = gfx::opcode::Comment;
    comment.comment = table.comment();
    program.instructions.push_back(std::move(comment));
    std::vector<uint8_t> bytes;
    // Splits each 32-bit token into bytes, lowest first: the vertex shader 2.0 version token
    // 0xFFFE0200 becomes 00 02 FE FF.
    for (uint32_t t : gfx::ShaderEncoder::encode(program))
        for (int b = 0; b < 4; ++b)
            bytes.push_back(uint8_t(t >> (8 * b)));
    return bytes;
}

// Vertex entry 16 (VS_SHADOWD) and pixel entry 14 (PS_OPS_C) loaded from an in-memory package,
// on a recording device through the state cache.
class ShaderConstantsTest : public ::testing::Test {
protected:
    // Entries reach the device through the state cache, so the cache gets the device first and the
    // set gets the cache before anything is committed.
    void SetUp() override
    {
        gfx::PresentParameters p;
        p.backBufferWidth = 64;
        p.backBufferHeight = 64;
        p.backBufferFormat = gfx::Format::X8R8G8B8;
        p.windowed = true;
        ASSERT_EQ(factory.createDevice(0, gfx::DeviceType::Hal, nullptr, gfx::createflag::HardwareVertexProcessing, p,
                                       owned),
                  gfx::Result::Ok);
        device = static_cast<gfx::RecordingDevice*>(owned.get());
        cache.setDevice(device);
        set.setStateCache(&cache);
    }

    // Releases the shaders of both entries while the device and the cache still exist.
    void TearDown() override
    {
        set.vertexEntry(16).release();
        set.pixelEntry(14).release();
    }

    // Performs a load in the order the set needs it: the package, then for each kind a pass, the
    // entry's number and its code. The pixel table may be left empty, which still gives a valid
    // pixel shader. A failed ASSERT ends this helper but not the test that called it.
    void loadPackage(std::vector<ConstantInfo> vertex, std::vector<ConstantInfo> pixel = {})
    {
        MemoryStream contents;
        // A resource is named by its profile followed directly by the function name, so "vs_2_0"
        // and "VS_SHADOWD" form one key.
        ASSERT_TRUE(ResourceContainerWriter::write(
            {{"vs_2_0VS_SHADOWD", shaderBytes(false, std::move(vertex))}, {"ps_2_0PS_OPS_C", shaderBytes(true, std::move(pixel))}},
            contents));
        // Rewinds the stream so that the load begins at the first byte written.
        contents.setPosition(0);
        ASSERT_TRUE(set.package().loadFromMemory(contents));
        set.beginLoadPass(ShaderSet::LoadVertex);
        set.vertexEntry(16).initVertex(16, nullptr, false);
        ASSERT_TRUE(set.vertexEntry(16).load(0, 0));
        set.beginLoadPass(ShaderSet::LoadPixel);
        set.pixelEntry(14).initPixel(14, nullptr, false);
        ASSERT_TRUE(set.pixelEntry(14).load(0, 0));
    }

    ShaderEntry& vertex() { return set.vertexEntry(16); }
    // Selecting sends nothing by itself in these tests; the calls they count come from the
    // following commit().
    void select()
    {
        set.setVertexShader(16);
        set.setPixelShader(14);
    }
    // The added "(" makes the name match in full, so counting "setVertexShader" does not include
    // "setVertexShaderConstantF". Each match adds 1 through the bool result.
    size_t callsSince(size_t mark, const std::string& name) const
    {
        size_t n = 0;
        for (const std::string& line : factory.transcript().since(mark))
            n += line.starts_with(name + "(");
        return n;
    }
    size_t mark() const { return factory.transcript().count(); }
    // Reads back what the device holds, four floats per register, so a result shows the effect of
    // uploads and not the value stored in a binder.
    std::vector<float> registers(uint32_t start, uint32_t count)
    {
        std::vector<float> out(count * 4);
        device->getVertexShaderConstantF(start, out.data(), count);
        return out;
    }

    test::LogCapture log;
    gfx::RecordingFactory factory;
    // Declared before the cache and the set, which are therefore destroyed while the device is
    // still there.
    std::unique_ptr<gfx::Device> owned;
    gfx::RecordingDevice* device = nullptr;
    DeviceStateCache cache;
    AppPaths paths;
    ShaderSet set{paths};
};

// "$vTT0" and "VTT0" both lead to variable number 40, so they share one binder that writes to
// registers 4 and 9. The remaining constants cover what the binder passes over: names it does not
// know, an empty name, a texture object and a structure.
TEST_F(ShaderConstantsTest, ConstantsBindByTheirNumberWhateverTheirSpelling)
{
    loadPackage({constant("$vTT0", 4, ParameterClass::Vector, 1, 4), constant("VTT0", 9, ParameterClass::Vector, 1, 4),
                 constant("notAVariable", 5, ParameterClass::Vector, 1, 4), constant("", 6, ParameterClass::Vector, 1, 4),
                 constant("sDiffuseMap", 2, ParameterClass::Object, 1, 1, 1, RegisterSet::Sampler, ParameterType::Sampler2D),
                 constant("sLightMap", 0, ParameterClass::Object, 1, 1, 1, RegisterSet::Sampler, ParameterType::Texture2D),
                 constant("mWorld", 10, ParameterClass::Struct, 1, 1)});
    EXPECT_EQ(set.mapper().find("$vTT0"), ShaderVariablesMapper::kNotFound); // the binder drops the "$"
    EXPECT_EQ(set.mapper().find("vtt0"), 40);
    // The mapper has an entry spelled "unknown", so this lookup returns a number and not
    // kNotFound.
    EXPECT_EQ(set.mapper().find("unknown"), 56);
    VertexData* tt0 = vertex().binder(40);
    ASSERT_NE(tt0, nullptr);
    EXPECT_EQ(tt0->kind(), VertexData::Vector);
    EXPECT_EQ(tt0->registers()[0], 4);
    EXPECT_EQ(tt0->registers()[1], 9); // the second constant of that number only adds its register
    EXPECT_EQ(tt0->registers()[2], -1);
    ASSERT_NE(vertex().binder(0), nullptr);
    EXPECT_EQ(vertex().binder(0)->kind(), VertexData::Sampler);
    EXPECT_EQ(vertex().binder(0)->registers()[0], 2);
    EXPECT_EQ(vertex().binder(1), nullptr);  // texture objects are skipped
    EXPECT_EQ(vertex().binder(32), nullptr); // a structure is not supported
    // Comparing the whole log shows that the unknown name, the empty name and the texture object
    // are dropped without a message; the structure alone is reported, with its name in lower case.
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Unsupported variable type [mworld] in function [VS_SHADOWD]"});
}

TEST_F(ShaderConstantsTest, OnlyChangedValuesUploadOnceTheEntryIsBound)
{
    loadPackage({constant("vColorMain", 3, ParameterClass::Vector, 1, 4)});
    auto* color = vertex().binder(20);
    ASSERT_NE(color, nullptr);
    select();
    color->set4(1, 2, 3, 4);
    // Loading and selecting lie before the mark, so the creations counted next must come from the
    // commit.
    size_t m = mark();
    set.commit();
    EXPECT_EQ(callsSince(m, "createVertexShader"), 1u); // created lazily on first use
    EXPECT_EQ(callsSince(m, "createPixelShader"), 1u);
    EXPECT_EQ(callsSince(m, "setVertexShaderConstantF"), 1u);
    EXPECT_EQ(callsSince(m, "setVertexShader"), 1u);
    EXPECT_EQ(registers(3, 1), (std::vector<float>{1, 2, 3, 4}));

    // The same value twice: nothing to send.
    color->set4(1, 2, 3, 4);
    // Setting compares with the value already stored, so repeating 1, 2, 3, 4 does not mark the
    // constant as changed. The shader is not set again either, since the entry is still bound.
    color->set4(1, 2, 3, 4);
    m = mark();
    set.commit();
    EXPECT_EQ(callsSince(m, "setVertexShaderConstantF"), 0u);
    EXPECT_EQ(callsSince(m, "setVertexShader"), 0u);

    // A change undone before the commit still uploads.
    color->set4(5, 6, 7, 8);
    // Passing through 5, 6, 7, 8 marks the constant, and returning to the value last sent does not
    // take the mark back.
    color->set4(1, 2, 3, 4);
    m = mark();
    set.commit();
    EXPECT_EQ(callsSince(m, "setVertexShaderConstantF"), 1u);

    // A value that is not a number always counts as changed.
    color->set4(std::nanf(""), 0, 0, 0);
    // Clears the mark left by the first assignment, so changed() below can be true only because of
    // the second. NaN compares unequal even to itself.
    set.commit();
    color->set4(std::nanf(""), 0, 0, 0);
    EXPECT_TRUE(color->changed());

    // Selecting the same entry again keeps it bound; selecting another first sends everything.
    set.setVertexShader(16);
    // The single upload expected here is the NaN set above, which is still waiting to be sent.
    m = mark();
    set.commit();
    EXPECT_EQ(callsSince(m, "setVertexShaderConstantF"), 1u);
    // Dropping the current shaders ends the binding. Selecting entry 16 again then counts as a new
    // bind, which sends its constants even though none was set in the meantime.
    set.makeCurrent(nullptr, nullptr);
    set.commit(); // no current shaders: nothing is sent
    select();
    m = mark();
    set.commit();
    EXPECT_EQ(callsSince(m, "setVertexShaderConstantF"), 1u); // all constants, changed or not
}

// The device receives an entry's constants in variable number order, whatever order the
// shader's table lists them in.
TEST_F(ShaderConstantsTest, ConstantsUploadInVariableNumberOrder)
{
    loadPackage({constant("vTT0", 1, ParameterClass::Vector, 1, 4), constant("mWorld", 10, ParameterClass::MatrixRows, 4, 4),
                 constant("sDiffuseMap", 0, ParameterClass::Object, 1, 1, 1, RegisterSet::Sampler, ParameterType::Sampler2D),
                 constant("vColorMain", 3, ParameterClass::Vector, 1, 4),
                 constant("vColorAmbient", 5, ParameterClass::Vector, 1, 4)});
    // The numbers belong to vColorAmbient (14, register 5), vColorMain (20, register 3) and vTT0
    // (40, register 1). With mWorld (32, register 10) the order by number is 14, 20, 32, 40, which
    // gives the start registers 5, 3, 10, 1.
    for (int32_t number : {14, 20, 40})
        vertex().binder(number)->set4(1, 2, 3, float(number));
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vertex().binder(32)->setMatrix(0, m);
    select();
    // The first pass is the initial bind and uploads the four constants. The second uploads the
    // two that changed, and these are set with 40 ahead of 14 to show that the order of assignment
    // has no effect.
    for (bool changedOnly : {false, true}) {
        if (changedOnly) {
            vertex().binder(40)->set4(4, 3, 2, 1);
            vertex().binder(14)->set4(4, 3, 2, 1);
        }
        const size_t m0 = mark();
        set.commit();
        std::vector<std::string> starts;
        // Cuts each call at its first comma, leaving the name and the start register, for example
        // "setVertexShaderConstantF(5".
        for (const std::string& line : factory.transcript().since(m0))
            if (line.starts_with("setVertexShaderConstantF("))
                starts.push_back(line.substr(0, line.find(',')));
        const std::vector<std::string> expected =
            changedOnly ? std::vector<std::string>{"setVertexShaderConstantF(5", "setVertexShaderConstantF(1"}
                        : std::vector<std::string>{"setVertexShaderConstantF(5", "setVertexShaderConstantF(3",
                                                   "setVertexShaderConstantF(10", "setVertexShaderConstantF(1"};
        EXPECT_EQ(starts, expected);
    }
    ASSERT_NE(vertex().binder(0), nullptr);
    EXPECT_EQ(vertex().binder(32)->kind(), VertexData::Matrix);
    EXPECT_EQ(vertex().binder(40)->registers()[0], 1);
}

TEST_F(ShaderConstantsTest, APaletteOfNMatricesUploadsN)
{
    loadPackage({constant("mBones", 20, ParameterClass::MatrixRows, 3, 4, 78)});
    auto* bones = dynamic_cast<VertexDataMatrixArray*>(vertex().binder(29));
    ASSERT_NE(bones, nullptr);
    select();
    // Gets the initial bind, which sends constants whether changed or not, out of the way before
    // the counted upload.
    set.commit();
    const int n = 3;
    for (int i = 0; i < n; ++i) {
        float m[16] = {};
        // A different first value per matrix makes it visible which matrix landed in which
        // register.
        m[0] = float(i + 1);
        bones->setMatrixElement(i, m);
    }
    EXPECT_EQ(bones->count(), n);
    size_t at = mark();
    set.commit();
    EXPECT_EQ(callsSince(at, "setVertexShaderConstantF"), 1u);
    // A matrix takes three registers from 20 on, so with n = 3 the last one starts at 20 + 3 * 2 =
    // 26 and holds 3 in its first component. Register 20 + 3 * 3 = 29 is the first one that must
    // stay untouched.
    EXPECT_EQ(registers(20 + 3 * (n - 1), 1)[0], float(n));
    EXPECT_EQ(registers(20 + 3 * n, 1)[0], 0.0f); // nothing beyond the n matrices
    // The commit resets the count, so a palette has to be filled anew for each draw that uses it.
    EXPECT_EQ(bones->count(), 0);
    at = mark();
    set.commit(); // the count is 0 until the palette is filled again
    EXPECT_EQ(callsSince(at, "setVertexShaderConstantF"), 0u);

    // An index from mesh data beyond the palette is logged and ignored.
    float m[16] = {};
    bones->setMatrixElement(300, m);
    // Neither index lies within the 78 matrices. Each call logs a line and leaves the count at 0,
    // so a later commit would have no matrix to send.
    bones->setMatrixElement(-1, m);
    EXPECT_EQ(bones->count(), 0);
    EXPECT_EQ(log.texts().size(), 2u);
}

TEST_F(ShaderConstantsTest, ArraysOfScalarsAndVectorsKeepTheirCount)
{
    loadPackage({constant("HDR_PixelWeight1", 0, ParameterClass::Scalar, 1, 1, 4),
                 constant("HDR_BlurOffset", 4, ParameterClass::Vector, 1, 4, 4)});
    auto* weights = dynamic_cast<VertexDataScalarArray*>(vertex().binder(45));
    auto* offsets = vertex().binder(47);
    ASSERT_NE(weights, nullptr);
    ASSERT_NE(offsets, nullptr);
    EXPECT_EQ(offsets->kind(), VertexData::VectorArray);
    // The value comes before the index here: element 1 of the array at register 0 is read back
    // from register 1.
    weights->setElement(0.5f, 1);
    const float v[3] = {1, 2, 3};
    // Three floats are given and the fourth component is filled with 1, so register 4 reads 1, 2,
    // 3, 1.
    offsets->setVectorElement(v, 0);
    // The valid indices are 0 to 3, in registers 4 to 7; index 4 would fall into register 8,
    // outside the constant.
    offsets->setVectorElement(v, 4); // beyond the four elements: ignored
    select();
    set.commit();
    EXPECT_EQ(registers(1, 1)[0], 0.5f);
    EXPECT_EQ(registers(4, 1), (std::vector<float>{1, 2, 3, 1}));
}

// The world matrix moves y by 1, the view moves x by 5 and the projection doubles x. The order of
// the product matters: moving first and scaling afterwards gives 2 * 5 = 10, while the reverse
// would give 5.
TEST_F(ShaderConstantsTest, MatricesTakeTheEngineMatricesAndTheirProducts)
{
    loadPackage({constant("mWorldViewProjection", 0, ParameterClass::MatrixColumns, 4, 4)});
    auto* wvp = vertex().binder(36);
    ASSERT_NE(wvp, nullptr);
    set.engineValues().view = gfx::Matrix::identity();
    set.engineValues().view.m[3][0] = 5.0f; // a translation
    set.engineValues().projection = gfx::Matrix::identity();
    set.engineValues().projection.m[0][0] = 2.0f;
    gfx::Matrix world = gfx::Matrix::identity();
    world.m[3][1] = 1.0f;
    wvp->setMatrix(2, &world.m[0][0]);
    select();
    set.commit();
    // Column-major: register 0 holds the first column; (0, 1, 0, 1) moves to x = 2 * 5.
    EXPECT_EQ(registers(0, 1), (std::vector<float>{2, 0, 0, 10}));
    // This takes a matrix from the engine values without one from the caller. Its first column 1,
    // 0, 0, 5 shows the view's movement without the projection's factor of 2.
    wvp->setEngineMatrix(3);
    set.commit();
    EXPECT_EQ(registers(0, 1), (std::vector<float>{1, 0, 0, 5}));
}

TEST_F(ShaderConstantsTest, StageTexturesAreSentOncePerAssignment)
{
    // Assigning a null texture counts as an assignment too and must reach the device once; the
    // second applyDrawState() then has nothing left to send.
    set.drawState().setTexture(2, nullptr);
    size_t m = mark();
    set.applyDrawState();
    set.applyDrawState();
    EXPECT_EQ(callsSince(m, "setTexture"), 1u);
    // After a frame reset the same null texture has to be sent again, so the earlier assignment
    // must not suppress it.
    set.resetFrame();
    set.drawState().setTexture(2, nullptr);
    m = mark();
    set.applyDrawState();
    EXPECT_EQ(callsSince(m, "setTexture"), 1u);
}

TEST_F(ShaderConstantsTest, BindingWithoutCodeOrTableIsReported)
{
    // Built directly on the set without init or load, so the entry has no code from which a
    // constant table could be read.
    ShaderEntry entry(set);
    EXPECT_FALSE(entry.bindConstants());
    EXPECT_EQ(log.texts().back(), "Can't load shader variable: COMPILE FIRST");
}

TEST_F(ShaderConstantsTest, FailedCreationIsReportedAndAResetRecreatesOnFirstUse)
{
    loadPackage({constant("vColorMain", 3, ParameterClass::Vector, 1, 4)});
    select();
    // Armed after loading, because the device shader is not created until the first commit.
    device->failCreations(gfx::Result::OutOfVideoMemory);
    set.commit();
    EXPECT_EQ(log.texts().back(),
              std::string("Cannot create vertex shader [VS_SHADOWD]: ") + d3dErrorText(gfx::Result::OutOfVideoMemory));
    EXPECT_FALSE(vertex().flags() & ShaderEntry::Ready); // skipped until loaded again
    // Loading again makes the entry ready for another attempt. The selection made earlier still
    // holds, so the next commit creates the shader without a new select().
    set.beginLoadPass(ShaderSet::LoadVertex);
    ASSERT_TRUE(vertex().load(0, 0));
    set.commit();
    EXPECT_TRUE(vertex().flags() & ShaderEntry::Created);

    // After a device reset every entry is created again on its first commit with all its constants.
    // The set never finished a load here: its device objects go all the same.
    ASSERT_FALSE(set.loaded());
    set.releaseDeviceObjects();
    EXPECT_FALSE(vertex().flags() & ShaderEntry::Created);
    EXPECT_EQ(vertex().vertexShader(), nullptr);
    EXPECT_EQ(set.pixelEntry(14).pixelShader(), nullptr);
    // The cache must forget the shader as well; otherwise it would keep a pointer to a released
    // object and could take a later shader for one already set.
    EXPECT_EQ(cache.currentVertexShader(), nullptr);
    size_t m = mark();
    // Neither a load nor a selection comes before this commit: the entry still has its code and
    // its values, and it creates the shader, sends the constant and binds the shader from them.
    set.commit();
    EXPECT_EQ(callsSince(m, "createVertexShader"), 1u);
    EXPECT_EQ(callsSince(m, "setVertexShaderConstantF"), 1u);
    EXPECT_EQ(callsSince(m, "setVertexShader"), 1u);
}

} // namespace
} // namespace qm
