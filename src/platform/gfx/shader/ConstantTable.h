#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Records.h"
#include "platform/gfx/Result.h"
#include "platform/gfx/shader/ConstantTableData.h"

namespace qm::gfx {

class Device;

// Names one constant of a table; the null handle names none.
struct ConstantHandle {
    std::uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const ConstantHandle&) const = default;
};

struct ConstantDesc {
    std::string name;
    RegisterSet registerSet = RegisterSet::Float4;
    std::uint32_t registerIndex = 0;
    std::uint32_t registerCount = 0;
    ParameterClass parameterClass = ParameterClass::Scalar;
    ParameterType type = ParameterType::Float;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::uint32_t elements = 0;
    std::uint32_t structMembers = 0;
    std::uint32_t bytes = 0;
};

struct ConstantTableDesc {
    std::string creator;
    std::uint32_t version = 0;
    std::uint32_t constants = 0;
};

// The constant table of a compiled shader and the setters that write its constants into the
// device's registers: row-major matrices fill one register per row, column-major ones one per
// column, array elements start on a register of their own, and writes stop at the constant's
// register count. Each setter issues one constant call to the device.
class ConstantTable {
public:
    // Reads the 'CTAB' comment of a token stream; INVALIDDATA when there is none or it is malformed.
    static Result fromShader(std::span<const std::uint32_t> code, std::unique_ptr<ConstantTable>& out);

    Result getDesc(ConstantTableDesc& out) const;
    // Top-level constants only: a non-null parent names no element or member here.
    ConstantHandle getConstant(ConstantHandle parent, std::uint32_t index) const;
    ConstantHandle getConstantByName(ConstantHandle parent, std::string_view name) const;
    Result getConstantDesc(ConstantHandle handle, ConstantDesc& out) const;
    // The same without copies, for binders made by the thousand: the count, and a constant's
    // record (null for a handle that names none).
    std::uint32_t constantCount() const { return static_cast<std::uint32_t>(data_.constants.size()); }
    const ConstantInfo* info(ConstantHandle handle) const { return find(handle); }

    Result setFloat(Device& device, ConstantHandle handle, float value) const;
    Result setFloatArray(Device& device, ConstantHandle handle, const float* values, std::uint32_t count) const;
    Result setVector(Device& device, ConstantHandle handle, const float vector[4]) const;
    Result setVectorArray(Device& device, ConstantHandle handle, const float* vectors, std::uint32_t count) const;
    Result setMatrix(Device& device, ConstantHandle handle, const Matrix& matrix) const;
    Result setMatrixTranspose(Device& device, ConstantHandle handle, const Matrix& matrix) const;
    Result setMatrixArray(Device& device, ConstantHandle handle, const Matrix* matrices, std::uint32_t count) const;

private:
    explicit ConstantTable(ConstantTableData data) : data_(std::move(data)) {}

    // Registers a write builds on the stack; more go to the heap.
    static constexpr std::uint32_t kStackRegisters = 64;

    const ConstantInfo* find(ConstantHandle handle) const;
    // Writes a constant's logical values, element after element, each rows x columns in row
    // order: `provided` of them, value(i) giving the i-th.
    template <typename Value>
    Result write(Device& device, const ConstantInfo& c, std::size_t provided, Value&& value) const;
    Result writeMatrices(Device& device, const ConstantInfo& c, const Matrix* matrices, std::uint32_t n) const;
    Result send(Device& device, RegisterSet set, std::uint32_t start, const float* registers,
                std::uint32_t count) const;
    static bool isMatrix(const ConstantInfo& c);
    static std::uint32_t perElement(const ConstantInfo& c) { return std::uint32_t{c.rows} * c.columns; }

    ConstantTableData data_;
};

// The service under the names the renderer uses.
Result getShaderConstantTable(std::span<const std::uint32_t> code, std::unique_ptr<ConstantTable>& out);

} // namespace qm::gfx
