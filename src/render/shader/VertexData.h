#pragma once

#include "platform/gfx/shader/ConstantTable.h"

#include <array>
#include <cstdint>
#include <memory>

namespace qm {

struct ShaderDrawState;
struct ShaderEngineValues;
namespace gfx { class Device; }

// The binder of one named constant of one shader: its handle in the shader's constant
// table, the registers it occupies and a cached value that uploads only when it changed.
// Each subclass answers the set operations of its kind; the others do nothing.
class VertexData {
public:
    static constexpr int kRegisters = 8;

    enum Kind : int32_t { Scalar = 1, ScalarArray = 2, Vector = 3, VectorArray = 4, Matrix = 5, MatrixArray = 6,
                          Sampler = 7 };

    struct Binding {
        const gfx::ConstantTable* table = nullptr;
        gfx::ConstantHandle handle;
        int32_t elements = 1;
        int32_t registerIndex = 0;
        ShaderEngineValues* engineValues = nullptr;
        ShaderDrawState* drawState = nullptr;
    };

    // The binder of a kind; null for a kind without one.
    static std::unique_ptr<VertexData> create(int32_t kind, const Binding& binding);

    VertexData(int32_t kind, const Binding& binding);
    virtual ~VertexData() = default;

    virtual void setVec3(const float*) {}
    virtual void set4(float, float, float, float) {}
    virtual void setFloat4(const float*) {}
    virtual void setFloat3(const float*) {}
    virtual void setVectorElement(const float*, int32_t) {}
    virtual void setMatrix(int32_t, const float*) {}
    virtual void setMatrixElement(int32_t, const float*) {}
    virtual void setEngineMatrix(int32_t) {}
    // Sends the cached value; with onlyIfChanged, only when it changed since the last upload.
    virtual void upload(bool onlyIfChanged);

    // Adds one more register (a second constant of the same name); ignored when all are used.
    void addRegister(int32_t index);
    const std::array<int32_t, kRegisters>& registers() const { return registers_; }
    int32_t kind() const { return kind_; }
    int32_t elements() const { return elements_; }
    bool changed() const { return changed_; }
    // Drawing code drops a pending change before a write, or forces the next upload.
    void setChanged(bool on) { changed_ = on; }
    void setDevice(gfx::Device* device) { device_ = device; }

protected:
    // Sends the value through the constant table; called with a device only.
    virtual void send(gfx::Device& device) = 0;
    // Marks a change when any of n floats differs from the cached one (or is not a number),
    // then copies them.
    void store(float* cached, const float* wanted, int n);
    // Whether a set with this index fits `capacity` elements; a larger one is logged and ignored.
    bool elementFits(int32_t index, int32_t capacity) const;

    // Ordered without padding: the shader set keeps tens of thousands of binders.
    std::array<int32_t, kRegisters> registers_;
    int32_t kind_;
    int32_t elements_;
    ShaderEngineValues* engineValues_;
    ShaderDrawState* drawState_;
    gfx::Device* device_ = nullptr;
    const gfx::ConstantTable* table_;
    gfx::ConstantHandle handle_;
    bool changed_ = false;
};

} // namespace qm
