#pragma once

#include "render/shader/MultyShaderWater20.h"

namespace qm {

// Water materials when the water setting is 0 or 1. Every key is loaded; the vertex slot
// ignores LMODE, so of the three vertex variants that differ only in it the last one stays.
class MultyShaderWaterNorm20 : public MultyShaderWater20 {
public:
    explicit MultyShaderWaterNorm20(ShaderSet& set) : MultyShaderWater20(set, 245, 27, 25) {}

    std::string vertexVariantName() const override;
    std::string pixelVariantName() const override { return pixelName("ps-waternorm20"); }
    void minimumPixelModel(int32_t& major, int32_t& minor) const override { major = 2, minor = 0; }

protected:
    std::vector<Digit> vertexDigits() override;
    void resetPixelExtras() override {}
    bool acceptsVertexKey() const override { return true; }
    bool acceptsPixelKey() const override { return true; }
};

} // namespace qm
