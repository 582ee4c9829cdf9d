#pragma once

#include "render/shader/MultyShader.h"

namespace qm {

// Vertex data shown as colours (no draw of the game selects it; its variants must still be
// in the package).
class MultyShaderVertexDebug : public MultyShader {
public:
    struct Setup {
        int32_t bones = 0;
        int32_t vertexDebug = 0;
    };

    explicit MultyShaderVertexDebug(ShaderSet& set) : MultyShader(set, 210, 28, 27, 40, 1) {}

    void emitDefines() override;
    std::string vertexVariantName() const override;
    std::string pixelVariantName() const override { return "ps-vd-vertexdebug"; }
    size_t vertexSlotIndex() const override;
    size_t pixelSlotIndex() const override { return 0; }
    void minimumPixelModel(int32_t& major, int32_t& minor) const override { major = 1, minor = 1; }

    Setup& key() { return key_; }

protected:
    std::vector<Digit> vertexDigits() override { return {{&key_.vertexDebug, 8}, {&key_.bones, 5}}; }
    std::vector<Digit> pixelDigits() override { return {}; }

private:
    Setup key_;
};

} // namespace qm
