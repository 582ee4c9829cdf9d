/*
 * Looks up a shader's constants and turns floats, vectors and matrices into register writes on the
 * device. A caller gets a table with fromShader, a handle by index or name, and passes the handle
 * to a setter. The setters resolve it with find, limit the input to what the constant holds and go
 * through write, or writeMatrices for matrices in float registers. Both lay out four floats per
 * register and end in send, which converts them for the register set and picks the vertex or pixel
 * call.
 */
#include "platform/gfx/shader/ConstantTable.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Device.h"
#include "platform/gfx/shader/ShaderTokens.h"

namespace qm::gfx {

namespace {

Matrix transposed(const Matrix& m)
{
    Matrix t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[r][c] = m.m[c][r];
    return t;
}

// Room for a write's registers, four floats each: on the stack unless there are very many.
template <std::uint32_t StackRegisters>
class RegisterRoom {
public:
    // data_ starts at the stack array and moves to the heap only when the count is above
    // StackRegisters. Stack contents are not initialised, so a register must be filled before it
    // is sent.
    explicit RegisterRoom(std::uint32_t registers)
    {
        if (registers > StackRegisters) {
            onHeap_.resize(std::size_t{registers} * 4);
            data_ = onHeap_.data();
        }
    }
    // data_ may point into the object itself, so a copy would point at the other object's array.
    RegisterRoom(const RegisterRoom&) = delete;
    RegisterRoom& operator=(const RegisterRoom&) = delete;
    float* data() { return data_; }

private:
    float onStack_[4 * StackRegisters];
    std::vector<float> onHeap_;
    float* data_ = onStack_;
};

} // namespace

// When no table is found in the code, out keeps what it held.
Result ConstantTable::fromShader(std::span<const std::uint32_t> code, std::unique_ptr<ConstantTable>& out)
{
    ConstantTableData data;
    if (!ConstantTableData::find(code, data))
        return Result::InvalidData;
    out.reset(new ConstantTable(std::move(data)));
    return Result::Ok;
}

Result getShaderConstantTable(std::span<const std::uint32_t> code, std::unique_ptr<ConstantTable>& out)
{
    return ConstantTable::fromShader(code, out);
}

Result ConstantTable::getDesc(ConstantTableDesc& out) const
{
    out.creator = data_.creator;
    out.version = data_.version;
    out.constants = static_cast<std::uint32_t>(data_.constants.size());
    return Result::Ok;
}

// A handle holds the index plus one, so index 0 gives 1 and zero is left to mean no constant.
// Constants have no children here: any parent gives an empty handle.
ConstantHandle ConstantTable::getConstant(ConstantHandle parent, std::uint32_t index) const
{
    if (parent || index >= data_.constants.size())
        return {};
    return ConstantHandle{index + 1};
}

// The match is exact in case, and the first constant of that name wins.
ConstantHandle ConstantTable::getConstantByName(ConstantHandle parent, std::string_view name) const
{
    if (parent)
        return {};
    for (std::size_t i = 0; i < data_.constants.size(); ++i)
        if (data_.constants[i].name == name)
            return ConstantHandle{static_cast<std::uint32_t>(i + 1)};
    return {};
}

// Undoes the plus one of getConstant. The handle does not know its table, so one from another
// table would pick whatever stands at that position. The pointer is into data_ and good only while
// the table lives.
const ConstantInfo* ConstantTable::find(ConstantHandle handle) const
{
    if (!handle || handle.value > data_.constants.size())
        return nullptr;
    return &data_.constants[handle.value - 1];
}

Result ConstantTable::getConstantDesc(ConstantHandle handle, ConstantDesc& out) const
{
    const ConstantInfo* c = find(handle);
    if (!c)
        return Result::InvalidCall;
    out = ConstantDesc{c->name, c->registerSet, c->registerIndex, c->registerCount, c->parameterClass, c->type,
                       c->rows, c->columns, c->elements, c->structMembers, 0};
    // Four bytes for each component, with an element count of 0 taken as 1: 4 rows by 3 columns
    // with 10 elements is 480 bytes.
    out.bytes = 4u * c->rows * c->columns * std::max<std::uint32_t>(c->elements, 1);
    return Result::Ok;
}

bool ConstantTable::isMatrix(const ConstantInfo& c)
{
    return c.parameterClass == ParameterClass::MatrixRows || c.parameterClass == ParameterClass::MatrixColumns;
}

Result ConstantTable::setFloat(Device& device, ConstantHandle handle, float value) const
{
    return setFloatArray(device, handle, &value, 1);
}

// Values beyond the constant's room are dropped without an error, and fewer are allowed. A null
// pointer passes only with a count of 0, when nothing is read from it.
Result ConstantTable::setFloatArray(Device& device, ConstantHandle handle, const float* values, std::uint32_t count) const
{
    const ConstantInfo* c = find(handle);
    if (!c || (!values && count))
        return Result::InvalidCall;
    const std::size_t room = std::size_t{perElement(*c)} * std::max<std::uint32_t>(c->elements, 1);
    return write(device, *c, std::min<std::size_t>(count, room), [values](std::size_t i) { return values[i]; });
}

Result ConstantTable::setVector(Device& device, ConstantHandle handle, const float vector[4]) const
{
    return setVectorArray(device, handle, vector, 1);
}

Result ConstantTable::setVectorArray(Device& device, ConstantHandle handle, const float* vectors, std::uint32_t count) const
{
    const ConstantInfo* c = find(handle);
    if (!c || isMatrix(*c) || (!vectors && count))
        return Result::InvalidCall;
    // Each element gives its first floats, up to four, one after the other.
    const std::uint32_t n = std::min<std::uint32_t>(count, std::max<std::uint32_t>(c->elements, 1));
    const std::uint32_t each = std::min<std::uint32_t>(perElement(*c), 4);
    if (each == 0)
        return write(device, *c, 0, [](std::size_t) { return 0.0f; });
    // The source advances four floats per vector even when an element takes fewer. With each 3,
    // value 4 is vectors[5], the second float of the second vector.
    return write(device, *c, std::size_t{n} * each,
                 [vectors, each](std::size_t i) { return vectors[4 * (i / each) + i % each]; });
}

Result ConstantTable::setMatrix(Device& device, ConstantHandle handle, const Matrix& matrix) const
{
    return setMatrixArray(device, handle, &matrix, 1);
}

Result ConstantTable::setMatrixTranspose(Device& device, ConstantHandle handle, const Matrix& matrix) const
{
    // The matrix is sent before the call returns, so a local copy is enough.
    const Matrix t = transposed(matrix);
    return setMatrixArray(device, handle, &t, 1);
}

Result ConstantTable::setMatrixArray(Device& device, ConstantHandle handle, const Matrix* matrices, std::uint32_t count) const
{
    const ConstantInfo* c = find(handle);
    if (!c || !isMatrix(*c) || (!matrices && count))
        return Result::InvalidCall;
    // Each element gives its rows (up to four) of its columns (up to four), row after row.
    const std::uint32_t n = std::min<std::uint32_t>(count, std::max<std::uint32_t>(c->elements, 1));
    const std::uint32_t rows = std::min<std::uint32_t>(c->rows, 4);
    const std::uint32_t columns = std::min<std::uint32_t>(c->columns, 4);
    const std::uint32_t each = rows * columns;
    // An empty shape would divide by zero in the lambda below. write still applies its refusals
    // and then sends nothing.
    if (each == 0)
        return write(device, *c, 0, [](std::size_t) { return 0.0f; });
    // Only float registers take the short way; integer and boolean sets need the general one,
    // which also refuses samplers.
    if (c->registerSet == RegisterSet::Float4)
        return writeMatrices(device, *c, matrices, n);
    return write(device, *c, std::size_t{n} * each, [matrices, each, columns](std::size_t i) {
        // With 4 rows and 3 columns each is 12, so value 17 is in matrix 1 at 5, which is row 1,
        // column 2.
        const std::size_t at = i % each;
        return matrices[i / each].m[at / columns][at % columns];
    });
}

// The general write's registers for n whole matrices, row by row (column by column when
// stored by column), without its per-value index arithmetic: the bone palettes of every draw.
Result ConstantTable::writeMatrices(Device& device, const ConstantInfo& c, const Matrix* matrices, std::uint32_t n) const
{
    // The caller limits only its own counts, not c. Both indexes below run up to these sizes over
    // a 4x4 matrix, so a larger shape has to stop here.
    if (c.rows > 4 || c.columns > 4)
        return Result::InvalidCall;
    const bool byColumn = c.parameterClass == ParameterClass::MatrixColumns;
    const std::uint32_t registersPerElement = byColumn ? c.columns : c.rows;
    const std::uint32_t width = byColumn ? c.rows : c.columns;
    // The product is taken in 64 bits so that it cannot wrap before the limit applies. By column,
    // 50 matrices of 3 columns want 150 registers; a constant with 75 gets the first 25 matrices.
    const std::uint32_t most = std::min<std::uint64_t>(c.registerCount, std::uint64_t{n} * registersPerElement);
    RegisterRoom<kStackRegisters> room(most);
    float* registers = room.data();
    std::uint32_t written = 0;
    for (std::uint32_t e = 0; e < n && written < most; ++e)
        for (std::uint32_t k = 0; k < registersPerElement && written < most; ++k) {
            float* row = registers + 4 * std::size_t{written};
            // All four floats are set, zeros past the width, because the room is not cleared.
            for (std::uint32_t j = 0; j < 4; ++j)
                row[j] = j < width ? (byColumn ? matrices[e].m[j][k] : matrices[e].m[k][j]) : 0.0f;
            ++written;
        }
    return send(device, c.registerSet, c.registerIndex, registers, written);
}

// The logical values (`provided` of them, value(i) the i-th) go into whole registers: each
// element starts on a register of its own, a register holds one row (one column when stored
// by column) and a register with none of the values ends the write, as does the constant's
// register count. The registers are built on the stack unless there are very many.
template <typename Value>
Result ConstantTable::write(Device& device, const ConstantInfo& c, std::size_t provided, Value&& value) const
{
    // A register row holds four floats, so the shape must be refused before the loops index by it.
    if (c.registerSet == RegisterSet::Sampler || c.parameterClass == ParameterClass::Object
        || c.parameterClass == ParameterClass::Struct || c.rows > 4 || c.columns > 4)
        return Result::InvalidCall;
    const bool byColumn = c.parameterClass == ParameterClass::MatrixColumns;
    const std::uint32_t registersPerElement = byColumn ? c.columns : c.rows;
    const std::uint32_t width = byColumn ? c.rows : c.columns;
    const std::uint32_t elements = std::max<std::uint32_t>(c.elements, 1);
    // The loops stop at the same two limits, so the copy below stays inside the room.
    const std::uint32_t most = std::min<std::uint32_t>(c.registerCount, elements * registersPerElement);
    RegisterRoom<kStackRegisters> room(most);
    float* registers = room.data();
    std::uint32_t written = 0;
    for (std::uint32_t e = 0; e < elements; ++e) {
        for (std::uint32_t k = 0; k < registersPerElement; ++k) {
            float row[4] = {};
            bool any = false;
            for (std::uint32_t j = 0; j < width; ++j) {
                // Values are counted row by row even when registers hold columns. For 4 rows and 3
                // columns stored by column, register 1 takes its third float from value 2 * 3 + 1
                // = 7.
                const std::size_t index = std::size_t{e} * perElement(c) + (byColumn ? j * c.columns + k : k * c.columns + j);
                if (index < provided) {
                    row[j] = value(index);
                    any = true;
                }
            }
            // A partly filled register is still sent, its rest zero. Six floats for a 4x4 matrix
            // stored by row fill register 0, give register 1 two values and two zeros, and stop at
            // register 2, which the device keeps as it was.
            if (!any || written >= c.registerCount)
                return send(device, c.registerSet, c.registerIndex, registers, written);
            std::copy(row, row + 4, registers + 4 * std::size_t{written});
            ++written;
        }
    }
    return send(device, c.registerSet, c.registerIndex, registers, written);
}

// count is in registers, and registers holds four floats for each of them whatever the set.
Result ConstantTable::send(Device& device, RegisterSet set, std::uint32_t start, const float* registers,
                           std::uint32_t count) const
{
    if (count == 0)
        return Result::Ok;
    // The upper half of the version token is 0xFFFE for a vertex shader; anything else is sent as
    // a pixel shader.
    const bool vertex = (data_.version >> 16) == 0xFFFE;
    if (set == RegisterSet::Float4)
        return vertex ? device.setVertexShaderConstantF(start, registers, count)
                      : device.setPixelShaderConstantF(start, registers, count);
    // An integer register takes four values, a boolean register a single one.
    const std::size_t ints = set == RegisterSet::Int4 ? std::size_t{count} * 4 : count;
    std::int32_t onStack[4 * kStackRegisters];
    std::vector<std::int32_t> onHeap;
    std::int32_t* out = onStack;
    if (ints > std::size(onStack)) {
        onHeap.resize(ints);
        out = onHeap.data();
    }
    if (set == RegisterSet::Int4) {
        // lround rounds to the nearest integer, halves away from zero: 2.5 becomes 3 and -2.5
        // becomes -3.
        for (std::size_t i = 0; i < ints; ++i)
            out[i] = static_cast<std::int32_t>(std::lround(registers[i]));
        return vertex ? device.setVertexShaderConstantI(start, out, count)
                      : device.setPixelShaderConstantI(start, out, count);
    }
    // Only the first float of each register counts, hence the step of four on the input and one on
    // the output. Any nonzero value, such as 0.5, becomes 1.
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = registers[4 * i] != 0.0f ? 1 : 0;
    return vertex ? device.setVertexShaderConstantB(start, out, count)
                  : device.setPixelShaderConstantB(start, out, count);
}

} // namespace qm::gfx
