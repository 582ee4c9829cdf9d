/*
 * Declares a water shader family whose key, slots and definitions a derived family can reuse with
 * its own source id, bases, names and key test. The public constructor fixes the numbers of this
 * family, and the protected one takes those of a derived family.
 */
#pragma once

#include "render/shader/MultyShader.h"

namespace qm {

// Water materials when the water setting is 2; its key layout, definitions and slot
// formulas are shared by the normal-mapped water.
class MultyShaderWater20 : public MultyShader {
public:
    struct Setup {
        int32_t ambient = 0;
        int32_t bones = 0;
        int32_t light = 0;
        int32_t lMode = 0;
        int32_t specular = 0;
        int32_t water = 0;
    };

    // 3 water * 2 specular * 3 light * 5 bones * 6 ambient.
    static constexpr size_t kVertexSlots = 540;
    // 3 water * 3 specular * 3 lMode * 3 light * 6 ambient.
    static constexpr size_t kPixelSlots = 486;

    explicit MultyShaderWater20(ShaderSet& set) : MultyShaderWater20(set, 244, 26, 24) {}

    void emitDefines() override;
    std::string vertexVariantName() const override;
    std::string pixelVariantName() const override;
    size_t vertexSlotIndex() const override;
    size_t pixelSlotIndex() const override;
    void minimumPixelModel(int32_t& major, int32_t& minor) const override { major = 1, minor = 1; }

    Setup& key() { return key_; }

protected:
    MultyShaderWater20(ShaderSet& set, int32_t sourceId, int32_t vertexBase, int32_t pixelBase);

    std::string pixelName(const char* prefix) const;
    std::vector<Digit> vertexDigits() override;
    std::vector<Digit> pixelDigits() override;
    // Bones is no pixel digit but is still written by emitDefines(), so a leftover value is
    // cleared first.
    void resetPixelExtras() override { key_.bones = 0; }
    bool acceptsVertexKey() const override { return accepts(); }
    bool acceptsPixelKey() const override { return accepts(); }
    bool accepts() const;

    Setup key_;
};

} // namespace qm
