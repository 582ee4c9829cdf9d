#pragma once

#include "platform/gfx/PixelShader.h"
#include "platform/gfx/Ref.h"
#include "platform/gfx/VertexShader.h"
#include "render/shader/ShaderVariablesMapper.h"
#include "render/shader/VertexData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qm {

class ShaderSet;
namespace gfx {
class ConstantTable;
} // namespace gfx

// One compiled shader of the shader set: its byte code from the package, the binders of the
// constants it uses, and the device object, created on first use.
class ShaderEntry {
public:
    static constexpr int32_t kNameSize = 256;

    enum Flags : uint32_t { HasSource = 1, Bound = 2, Ready = 4, Created = 8 };
    enum Kind : int32_t { Vertex = 0, Pixel = 1, Unset = 3 };

    explicit ShaderEntry(ShaderSet& set);
    ~ShaderEntry();
    ShaderEntry(const ShaderEntry&) = delete;
    ShaderEntry& operator=(const ShaderEntry&) = delete;

    // The name is the variant name when given, else the name table's name of the number.
    void initVertex(int32_t number, const char* variantName, bool isVariant);
    void initPixel(int32_t number, const char* variantName, bool isVariant);
    // The package key: the kind's profile followed by the name; false for an unset kind.
    bool fullName(std::string& out) const;
    // Takes the byte code from the package. A missing pixel shader with a model given tries
    // the model chain 1.1, 1.4, 2.0 (none can be compiled here) before giving up.
    bool load(int32_t major, int32_t minor);
    bool bindConstants();
    bool createDeviceShader();
    void releaseDeviceShader();
    void release();

    uint32_t flags() const { return flags_; }
    void clearBound() { flags_ &= ~uint32_t(Bound); }
    void setBound() { flags_ |= Bound; }
    int32_t kind() const { return kind_; }
    int32_t number() const { return number_; }
    int32_t stamp() const { return stamp_; }
    int32_t sourceId() const { return sourceId_; }
    const std::string& name() const { return name_; }
    bool hasByteCode() const { return byteOwner_ != nullptr; }
    std::span<const uint8_t> byteCode() const;
    // The binder of a variable number, null where the shader does not use that variable.
    // Asked for by every constant of every draw: inline.
    VertexData* binder(int32_t number) const
    {
        if (number < 0 || number >= ShaderVariablesMapper::kCount)
            return nullptr;
        const uint8_t at = binderAt_[size_t(number)];
        return at == kNoBinder ? nullptr : binders_[at].get();
    }
    gfx::VertexShader* vertexShader() const { return vertexShader_.get(); }
    gfx::PixelShader* pixelShader() const { return pixelShader_.get(); }
    // Uploads every binder (only the changed ones with onlyIfChanged).
    void uploadConstants(bool onlyIfChanged);

private:
    void init(int32_t kind, int32_t number, const char* variantName, bool isVariant);
    bool compileMissing(int32_t major, int32_t minor) const;
    void bindConstant(uint32_t index);
    std::vector<uint32_t> tokens() const;

    void clearBinders();

    static constexpr uint8_t kNoBinder = 0xFF;

    ShaderSet& set_;
    // The binders in variable number order, and where each variable number's one is: a
    // shader uses a handful of the variables, and the set keeps thousands of entries.
    std::vector<std::unique_ptr<VertexData>> binders_;
    std::array<uint8_t, ShaderVariablesMapper::kCount> binderAt_;
    uint32_t flags_ = 0;
    int32_t kind_ = Unset;
    int32_t number_ = 0;
    int32_t stamp_ = 0;
    int32_t sourceId_ = -1;
    gfx::Ref<gfx::VertexShader> vertexShader_;
    gfx::Ref<gfx::PixelShader> pixelShader_;
    // The byte code inside the package's buffer, which byteOwner_ keeps alive.
    std::span<const uint8_t> byteCode_;
    std::shared_ptr<const void> byteOwner_;
    std::unique_ptr<gfx::ConstantTable> constants_;
    std::string name_;
};

} // namespace qm
