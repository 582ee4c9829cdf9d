#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingFixture.h"
#include "ShaderAssembler.h"
#include "platform/gfx/shader/ByteBuffer.h"
#include "platform/gfx/shader/ConstantTable.h"

namespace qm::gfx::test {
namespace {

const char* const kVertexShader = "vs_2_0\n"
                                  ".constant mColumns c4 float4x4 column_major\n"
                                  ".constant mRows c8 float4x4 row_major\n"
                                  ".constant mClipped c12 float4x4 row_major count 3\n"
                                  ".constant vArray c20 float2[3]\n"
                                  ".constant fScale c30 float\n"
                                  ".constant mBones c40 float4x3[2] column_major\n"
                                  ".constant iLoop i0 int4\n"
                                  ".constant bOn b0 bool\n"
                                  ".constant sMap s0 sampler2D\n"
                                  "dcl_position v0\n"
                                  "m4x4 oPos, v0, c4\n";

// m[r][c] = 10 (r + 1) + (c + 1): every element names its row and column.
Matrix numbered(float offset = 0.0f)
{
    Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = offset + static_cast<float>(10 * (r + 1) + c + 1);
    return m;
}

class ConstantTableTest : public RecordingFixture {
protected:
    ConstantTableTest()
    {
        std::vector<std::uint32_t> code;
        std::string error;
        EXPECT_TRUE(ShaderAssembler::assemble(kVertexShader, code, error)) << error;
        EXPECT_EQ(getShaderConstantTable(code, table), Result::Ok);
    }

    ConstantHandle handle(const char* name) const { return table->getConstantByName({}, name); }

    // The constant writes recorded since `mark`.
    std::vector<std::string> writes(std::size_t mark) const { return linesWith("ShaderConstant", mark); }
    std::size_t mark() const { return factory.transcript().count(); }

    std::unique_ptr<ConstantTable> table;
};

TEST_F(ConstantTableTest, ColumnMajorMatrixFillsOneRegisterPerColumn)
{
    const std::size_t from = mark();
    ASSERT_EQ(table->setMatrix(*device, handle("mColumns"), numbered()), Result::Ok);
    EXPECT_EQ(writes(from), std::vector<std::string>{
        "setVertexShaderConstantF(4, [11 21 31 41], [12 22 32 42], [13 23 33 43], [14 24 34 44]) -> OK"});
    float registers[16] = {};
    device->getVertexShaderConstantF(4, registers, 4);
    EXPECT_EQ(registers[1], 21.0f);
    EXPECT_EQ(registers[4], 12.0f);
}

TEST_F(ConstantTableTest, RowMajorMatrixFillsOneRegisterPerRowAndTransposeSwaps)
{
    std::size_t from = mark();
    ASSERT_EQ(table->setMatrix(*device, handle("mRows"), numbered()), Result::Ok);
    EXPECT_EQ(writes(from), std::vector<std::string>{
        "setVertexShaderConstantF(8, [11 12 13 14], [21 22 23 24], [31 32 33 34], [41 42 43 44]) -> OK"});
    from = mark();
    ASSERT_EQ(table->setMatrixTranspose(*device, handle("mRows"), numbered()), Result::Ok);
    EXPECT_EQ(writes(from), std::vector<std::string>{
        "setVertexShaderConstantF(8, [11 21 31 41], [12 22 32 42], [13 23 33 43], [14 24 34 44]) -> OK"});
}

TEST_F(ConstantTableTest, WritesStopAtTheRegisterCountAndArraysStartEachElementOnARegister)
{
    std::size_t from = mark();
    table->setMatrix(*device, handle("mClipped"), numbered());
    EXPECT_EQ(writes(from), std::vector<std::string>{
        "setVertexShaderConstantF(12, [11 12 13 14], [21 22 23 24], [31 32 33 34]) -> OK"});

    from = mark();
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    table->setFloatArray(*device, handle("vArray"), values, 8);
    EXPECT_EQ(writes(from), std::vector<std::string>{"setVertexShaderConstantF(20, [1 2 0 0], [3 4 0 0], [5 6 0 0]) -> OK"});

    from = mark();
    const float vectors[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    table->setVectorArray(*device, handle("vArray"), vectors, 4);
    EXPECT_EQ(writes(from), std::vector<std::string>{"setVertexShaderConstantF(20, [1 2 0 0], [5 6 0 0], [9 10 0 0]) -> OK"});

    from = mark();
    const Matrix bones[2] = {numbered(), numbered(100.0f)};
    table->setMatrixArray(*device, handle("mBones"), bones, 2);
    EXPECT_EQ(writes(from), std::vector<std::string>{
        "setVertexShaderConstantF(40, [11 21 31 41], [12 22 32 42], [13 23 33 43], "
        "[111 121 131 141], [112 122 132 142], [113 123 133 143]) -> OK"});

    from = mark();
    table->setFloat(*device, handle("fScale"), 2.5f);
    EXPECT_EQ(writes(from), std::vector<std::string>{"setVertexShaderConstantF(30, [2.5 0 0 0]) -> OK"});
}

TEST_F(ConstantTableTest, IntegerAndBooleanConstantsUseTheirRegisterFiles)
{
    const std::size_t from = mark();
    const float loop[4] = {3, 0, 1, 0};
    EXPECT_EQ(table->setVector(*device, handle("iLoop"), loop), Result::Ok);
    EXPECT_EQ(table->setFloat(*device, handle("bOn"), 1.0f), Result::Ok);
    EXPECT_EQ(writes(from), (std::vector<std::string>{"setVertexShaderConstantI(0, [3 0 1 0]) -> OK",
                                                      "setVertexShaderConstantB(0, [1]) -> OK"}));
}

TEST_F(ConstantTableTest, WrongKindsAndHandlesAreRefusedWithoutADeviceCall)
{
    const std::size_t from = mark();
    EXPECT_EQ(table->setFloat(*device, handle("sMap"), 1.0f), Result::InvalidCall);
    EXPECT_EQ(table->setMatrix(*device, handle("vArray"), numbered()), Result::InvalidCall);
    const float v[4] = {};
    EXPECT_EQ(table->setVector(*device, handle("mRows"), v), Result::InvalidCall);
    EXPECT_EQ(table->setFloat(*device, ConstantHandle{}, 1.0f), Result::InvalidCall);
    EXPECT_EQ(table->setFloat(*device, ConstantHandle{99}, 1.0f), Result::InvalidCall);
    EXPECT_TRUE(writes(from).empty());
}

TEST_F(ConstantTableTest, DescriptionsFollowTheTable)
{
    ConstantTableDesc desc;
    ASSERT_EQ(table->getDesc(desc), Result::Ok);
    EXPECT_EQ(desc.constants, 9u);
    EXPECT_EQ(desc.version, 0xFFFE0200u);
    EXPECT_EQ(desc.creator, "qm-shaderasm");

    const ConstantHandle bones = table->getConstant({}, 5);
    ASSERT_TRUE(bones);
    ConstantDesc c;
    ASSERT_EQ(table->getConstantDesc(bones, c), Result::Ok);
    EXPECT_EQ(c.name, "mBones");
    EXPECT_EQ(c.registerIndex, 40u);
    EXPECT_EQ(c.registerCount, 6u);
    EXPECT_EQ(c.parameterClass, ParameterClass::MatrixColumns);
    EXPECT_EQ(c.elements, 2u);
    EXPECT_EQ(c.bytes, 96u);
    EXPECT_FALSE(table->getConstant({}, 9));
    EXPECT_FALSE(table->getConstant(bones, 0));
    EXPECT_FALSE(table->getConstantByName({}, "missing"));
    EXPECT_EQ(table->getConstantDesc(ConstantHandle{}, c), Result::InvalidCall);
}

TEST_F(ConstantTableTest, PixelShaderTablesWritePixelConstants)
{
    std::vector<std::uint32_t> code;
    std::string error;
    ASSERT_TRUE(ShaderAssembler::assemble("ps_2_0\n.constant vColor c3 float4\nmov oC0, c3\n", code, error)) << error;
    std::unique_ptr<ConstantTable> pixel;
    ASSERT_EQ(getShaderConstantTable(code, pixel), Result::Ok);
    const std::size_t from = mark();
    const float color[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    pixel->setVector(*device, pixel->getConstantByName({}, "vColor"), color);
    EXPECT_EQ(writes(from), std::vector<std::string>{"setPixelShaderConstantF(3, [0.5 0.25 1 1]) -> OK"});

    ASSERT_TRUE(ShaderAssembler::assemble("ps_2_0\nmov oC0, c3\n", code, error));
    EXPECT_EQ(getShaderConstantTable(code, pixel), Result::InvalidData);
}

TEST(ByteBufferTest, CreatesZeroFilledBuffersOfTheAskedSize)
{
    std::unique_ptr<ByteBuffer> buffer;
    ASSERT_EQ(ByteBuffer::create(16, buffer), Result::Ok);
    ASSERT_EQ(buffer->size(), 16u);
    EXPECT_EQ(buffer->data()[15], 0);
    ASSERT_EQ(ByteBuffer::create(0, buffer), Result::Ok);
    EXPECT_EQ(buffer->size(), 0u);
}

} // namespace
} // namespace qm::gfx::test
