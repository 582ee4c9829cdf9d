/*
 * Checks how values given to a ConstantTable reach the device as register writes. The fixture
 * assembles one vertex shader and reads its table; a test then takes a mark in the recorded
 * transcript, calls a setter and compares the ShaderConstant lines that follow the mark. The
 * hand-written tests expect literal lines, refusals or descriptions. The random test runs four
 * setters beside PlainWrite, a simple model of the same layout rules, and asks for equal results
 * and equal lines.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingFixture.h"
#include "ShaderAssembler.h"
#include "platform/gfx/shader/ByteBuffer.h"
#include "platform/gfx/shader/ConstantTable.h"

namespace qm::gfx::test {
namespace {

// The order and the registers matter to the tests: DescriptionsFollowTheTable expects nine
// constants with mBones at index 5, and the expected lines name the start registers. Only c4 to c7
// are read by the shader code; the other constants exist just for their table entries. mClipped
// asks for 3 registers where its four rows would fill 4, so a write to it must be cut.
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
    // The offset keeps several matrices apart in one expected line: numbered(100).m[1][2] is 100 +
    // 20 + 3 = 123.
    Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = offset + static_cast<float>(10 * (r + 1) + c + 1);
    return m;
}

class ConstantTableTest : public RecordingFixture {
protected:
    // EXPECT is used because the fatal ASSERT macros return from the function, which a constructor
    // does not allow.
    ConstantTableTest()
    {
        std::vector<std::uint32_t> code;
        std::string error;
        EXPECT_TRUE(ShaderAssembler::assemble(kVertexShader, code, error)) << error;
        EXPECT_EQ(getShaderConstantTable(code, table), Result::Ok);
    }

    // The empty handle as parent asks for a top-level constant. An unknown name yields a handle
    // that tests false.
    ConstantHandle handle(const char* name) const { return table->getConstantByName({}, name); }

    // The constant writes recorded since `mark`.
    std::vector<std::string> writes(std::size_t mark) const { return linesWith("ShaderConstant", mark); }
    // Take it directly before the call under test, so that lines from earlier calls stay out of
    // the comparison.
    std::size_t mark() const { return factory.transcript().count(); }

    std::unique_ptr<ConstantTable> table;
};

TEST_F(ConstantTableTest, ColumnMajorMatrixFillsOneRegisterPerColumn)
{
    const std::size_t from = mark();
    ASSERT_EQ(table->setMatrix(*device, handle("mColumns"), numbered()), Result::Ok);
    EXPECT_EQ(writes(from), std::vector<std::string>{
        "setVertexShaderConstantF(4, [11 21 31 41], [12 22 32 42], [13 23 33 43], [14 24 34 44]) -> OK"});
    // The array holds four floats per register, so index 1 is the second component of c4, m[1][0]
    // = 21, and index 4 is the first of c5, m[0][1] = 12. A row-major layout would give these two
    // the other way round.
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
    // A fresh mark drops the line of the first write; the same source matrix now arrives by
    // columns.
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
    // float2[3] has room for 6 floats, so 7 and 8 are dropped. Each pair takes a register of its
    // own and the other two components are zero.
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    table->setFloatArray(*device, handle("vArray"), values, 8);
    EXPECT_EQ(writes(from), std::vector<std::string>{"setVertexShaderConstantF(20, [1 2 0 0], [3 4 0 0], [5 6 0 0]) -> OK"});

    from = mark();
    // The source steps four floats per vector whatever the width of the constant: a float2 takes 1
    // 2, then 5 6, then 9 10. The fourth vector has no element to go to.
    const float vectors[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    table->setVectorArray(*device, handle("vArray"), vectors, 4);
    EXPECT_EQ(writes(from), std::vector<std::string>{"setVertexShaderConstantF(20, [1 2 0 0], [5 6 0 0], [9 10 0 0]) -> OK"});

    from = mark();
    // A column-major float4x3 needs three registers of four rows, so the second bone starts at c43
    // and the fourth source column (14 24 34 44) is never sent.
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
    // The extra parentheses keep the comma between the two strings from splitting the macro's
    // arguments.
    EXPECT_EQ(writes(from), (std::vector<std::string>{"setVertexShaderConstantI(0, [3 0 1 0]) -> OK",
                                                      "setVertexShaderConstantB(0, [1]) -> OK"}));
}

TEST_F(ConstantTableTest, WrongKindsAndHandlesAreRefusedWithoutADeviceCall)
{
    // One mark covers all five calls, so a single write from any of them fails the last check. The
    // cases are a sampler, a matrix sent to a vector array, a vector sent to a matrix, an empty
    // handle and a handle that belongs to no constant.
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
    // Two elements of three columns make 6 registers, while the size counts only the logical
    // floats: 2 * 4 * 3 * 4 bytes = 96.
    EXPECT_EQ(c.registerCount, 6u);
    EXPECT_EQ(c.parameterClass, ParameterClass::MatrixColumns);
    EXPECT_EQ(c.elements, 2u);
    EXPECT_EQ(c.bytes, 96u);
    // Index 9 is one past the last of the nine constants, and mBones has no members to step into
    // although it is an array.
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
    // The setter is given no shader kind, so the table itself has to pick the pixel call from the
    // code it was read from.
    pixel->setVector(*device, pixel->getConstantByName({}, "vColor"), color);
    EXPECT_EQ(writes(from), std::vector<std::string>{"setPixelShaderConstantF(3, [0.5 0.25 1 1]) -> OK"});

    // Without a .constant line there is no table to read, and that is reported as an error and not
    // as an empty table.
    ASSERT_TRUE(ShaderAssembler::assemble("ps_2_0\nmov oC0, c3\n", code, error));
    EXPECT_EQ(getShaderConstantTable(code, pixel), Result::InvalidData);
}

// The writes in their first form: the logical values gathered into a vector, the registers
// built in another, then sent.
struct PlainWrite {
    Device& device;
    const ConstantInfo& c;
    // Chooses between the vertex and pixel calls; the caller must match it to the shader that c
    // came from.
    bool vertex;

    static std::uint32_t perElement(const ConstantInfo& c) { return std::uint32_t{c.rows} * c.columns; }
    static bool isMatrix(const ConstantInfo& c)
    {
        return c.parameterClass == ParameterClass::MatrixRows || c.parameterClass == ParameterClass::MatrixColumns;
    }

    // Extra input is cut at the logical size of the constant. A constant with 0 elements counts as
    // one here and in the other methods.
    Result floats(const float* values, std::uint32_t count)
    {
        const std::size_t room = std::size_t{perElement(c)} * std::max<std::uint32_t>(c.elements, 1);
        return write(std::vector<float>(values, values + std::min<std::size_t>(count, room)));
    }
    // Packs the vectors tightly, as write() expects: a float2 keeps two of each four source
    // floats. Matrices are refused before the count is looked at, so even a count of 0 gives
    // InvalidCall.
    Result vectors(const float* vectors, std::uint32_t count)
    {
        if (isMatrix(c))
            return Result::InvalidCall;
        std::vector<float> v;
        const std::uint32_t n = std::min<std::uint32_t>(count, std::max<std::uint32_t>(c.elements, 1));
        for (std::uint32_t e = 0; e < n; ++e)
            v.insert(v.end(), vectors + 4 * e, vectors + 4 * e + std::min<std::uint32_t>(perElement(c), 4));
        return write(v);
    }
    // Gathers the used corner of each matrix row by row, whatever the class of the constant;
    // write() alone decides between rows and columns.
    Result matrices(const Matrix* matrices, std::uint32_t count)
    {
        if (!isMatrix(c))
            return Result::InvalidCall;
        std::vector<float> v;
        const std::uint32_t n = std::min<std::uint32_t>(count, std::max<std::uint32_t>(c.elements, 1));
        for (std::uint32_t e = 0; e < n; ++e)
            for (std::uint32_t r = 0; r < c.rows && r < 4; ++r)
                for (std::uint32_t col = 0; col < c.columns && col < 4; ++col)
                    v.push_back(matrices[e].m[r][col]);
        return write(v);
    }
    // Takes logical values packed by element, then row, then column. It builds one register per
    // row, or per column for MatrixColumns, and pads with zeros. The limit of 4 rows and columns
    // keeps j inside reg. An empty input still passes the refusals first, then ends as Ok with no
    // device call.
    Result write(const std::vector<float>& values)
    {
        if (c.registerSet == RegisterSet::Sampler || c.parameterClass == ParameterClass::Object ||
            c.parameterClass == ParameterClass::Struct || c.rows > 4 || c.columns > 4)
            return Result::InvalidCall;
        const bool byColumn = c.parameterClass == ParameterClass::MatrixColumns;
        const std::uint32_t registersPerElement = byColumn ? c.columns : c.rows;
        const std::uint32_t width = byColumn ? c.rows : c.columns;
        std::vector<float> registers;
        std::uint32_t written = 0;
        for (std::uint32_t e = 0; e < std::max<std::uint32_t>(c.elements, 1); ++e)
            for (std::uint32_t k = 0; k < registersPerElement; ++k) {
                float reg[4] = {};
                bool any = false;
                for (std::uint32_t j = 0; j < width; ++j) {
                    // For the second float4x3 bone, column k = 2 and row j = 1 give 12 + 1 * 3 + 2
                    // = 17, the place where matrices() put m[1][2].
                    const std::size_t index =
                        std::size_t{e} * perElement(c) + (byColumn ? j * c.columns + k : k * c.columns + j);
                    if (index < values.size()) {
                        reg[j] = values[index];
                        any = true;
                    }
                }
                // A partly filled register is still sent, but the first one with no value ends the
                // write. Five floats for a column-major float4x4 give [v0 v4 0 0], [v1 0 0 0], [v2
                // 0 0 0] and [v3 0 0 0], while row-major order gives just two registers.
                if (!any || written >= c.registerCount)
                    return send(registers, written);
                registers.insert(registers.end(), reg, reg + 4);
                ++written;
            }
        return send(registers, written);
    }
    Result send(const std::vector<float>& registers, std::uint32_t count)
    {
        if (count == 0)
            return Result::Ok;
        const std::uint32_t start = c.registerIndex;
        if (c.registerSet == RegisterSet::Float4)
            return vertex ? device.setVertexShaderConstantF(start, registers.data(), count)
                          : device.setPixelShaderConstantF(start, registers.data(), count);
        std::vector<std::int32_t> ints;
        // Integer registers keep all four components, each rounded to the nearest whole number.
        if (c.registerSet == RegisterSet::Int4) {
            for (float f : registers)
                ints.push_back(static_cast<std::int32_t>(std::lround(f)));
            return vertex ? device.setVertexShaderConstantI(start, ints.data(), count)
                          : device.setPixelShaderConstantI(start, ints.data(), count);
        }
        // A boolean register is a single value, so only the first component of each four counts
        // and any nonzero float becomes 1.
        for (std::uint32_t i = 0; i < count; ++i)
            ints.push_back(registers[4 * i] != 0.0f ? 1 : 0);
        return vertex ? device.setVertexShaderConstantB(start, ints.data(), count)
                      : device.setPixelShaderConstantB(start, ints.data(), count);
    }
};

// Random constants of every class, shape, register file, array size and register count,
// written with random values by every setter: the device sees what the first form sends.
TEST_F(ConstantTableTest, WritesMatchTheirFirstFormOnRandomConstants)
{
    // The fixed seed repeats the same shaders and values on each run with the same standard
    // library, so a failure can be reproduced.
    std::mt19937 random(86);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int compared = 0;
    for (int shader = 0; shader < 60; ++shader) {
        const bool vertex = shader % 2 == 0;
        std::string text = vertex ? "vs_2_0\n" : "ps_2_0\n";
        for (int i = 0; i < 12; ++i) {
            const int set = pick(0, 5); // mostly float registers
            const char* file = set == 4 ? "i" : set == 5 ? "b" : "c";
            std::string type = set == 4 ? "int" : set == 5 ? "bool" : "float";
            const int shape = pick(0, 2);
            const int rows = pick(1, 4), columns = pick(1, 4);
            if (shape == 1)
                type += std::to_string(columns);
            else if (shape == 2)
                type += std::to_string(rows) + "x" + std::to_string(columns);
            if (pick(0, 1))
                type += "[" + std::to_string(pick(2, 5)) + "]";
            // Builds lines such as ".constant k3 c7 float2x3[4] row_major count 5". Register
            // ranges may overlap, as each write is compared on its own.
            std::string line = ".constant k" + std::to_string(i) + " " + file + std::to_string(pick(0, 15)) + " " + type;
            if (shape == 2 && pick(0, 1))
                line += " row_major";
            // The count may fall short of what the type needs, which cuts a write in the middle of
            // an array or matrix.
            if (pick(0, 2) == 0)
                line += " count " + std::to_string(pick(1, 12));
            text += line + "\n";
        }
        text += vertex ? "dcl_position v0\nmov oPos, v0\n" : "mov oC0, c0\n";
        std::vector<std::uint32_t> code;
        std::string error;
        ASSERT_TRUE(ShaderAssembler::assemble(text, code, error)) << error << "\n" << text;
        std::unique_ptr<ConstantTable> made;
        ASSERT_EQ(getShaderConstantTable(code, made), Result::Ok);
        for (std::uint32_t i = 0; i < made->constantCount(); ++i) {
            const ConstantHandle h = made->getConstant({}, i);
            const ConstantInfo& c = *made->info(h);
            // Eight calls run each of the four setters twice, with new values and a new count.
            for (int call = 0; call < 8; ++call) {
                float values[24];
                for (float& v : values)
                    v = float(pick(-9, 9));
                Matrix matrices[6];
                for (Matrix& m : matrices)
                    for (auto& row : m.m)
                        for (float& v : row)
                            v = float(pick(-99, 99));
                // Counts run from 0, which must send nothing, to 6, which is more than the largest
                // array of 5 elements. Both source arrays hold enough for 6.
                const auto count = std::uint32_t(pick(0, 6));
                PlainWrite plain{*device, c, vertex};
                Result fast = Result::Ok, first = Result::Ok;
                std::size_t from = mark();
                switch (call % 4) {
                case 0: fast = made->setFloatArray(*device, h, values, std::min<std::uint32_t>(count * 4, 24)); break;
                case 1: fast = made->setVectorArray(*device, h, values, count); break;
                case 2: fast = made->setMatrixArray(*device, h, matrices, count); break;
                default: fast = made->setMatrixTranspose(*device, h, matrices[0]); break;
                }
                // Copy the setter's lines before moving the mark, so that the model's lines can be
                // read separately.
                const std::vector<std::string> fastWrites = writes(from);
                from = mark();
                switch (call % 4) {
                case 0: first = plain.floats(values, std::min<std::uint32_t>(count * 4, 24)); break;
                case 1: first = plain.vectors(values, count); break;
                case 2: first = plain.matrices(matrices, count); break;
                default: {
                    // The model has no transposing write, so the matrix is turned by hand and sent
                    // as an ordinary one.
                    Matrix t;
                    for (int r = 0; r < 4; ++r)
                        for (int col = 0; col < 4; ++col)
                            t.m[r][col] = matrices[0].m[col][r];
                    first = plain.matrices(&t, 1);
                }
                }
                ASSERT_EQ(fast, first) << text << " constant " << i << " call " << call;
                ASSERT_EQ(fastWrites, writes(from)) << text << " constant " << i << " call " << call;
                ++compared;
            }
        }
    }
    // 60 shaders of 12 constants with 8 calls make 5760 comparisons. The bound catches tables that
    // come back nearly empty, for which the loops would pass without testing much.
    EXPECT_GT(compared, 4000);
}

TEST(ByteBufferTest, CreatesZeroFilledBuffersOfTheAskedSize)
{
    std::unique_ptr<ByteBuffer> buffer;
    ASSERT_EQ(ByteBuffer::create(16, buffer), Result::Ok);
    ASSERT_EQ(buffer->size(), 16u);
    // The last byte shows that the zero fill reaches the end of the buffer.
    EXPECT_EQ(buffer->data()[15], 0);
    ASSERT_EQ(ByteBuffer::create(0, buffer), Result::Ok);
    EXPECT_EQ(buffer->size(), 0u);
}

} // namespace
} // namespace qm::gfx::test
