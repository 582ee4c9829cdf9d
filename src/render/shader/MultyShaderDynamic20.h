/*
 * Declares the ten-digit key of the material shader and ties it to the slot arrays and the key
 * test. The vertex and pixel sides share one key and one test, but each enumerates and indexes its
 * own subset of digit values.
 */
#pragma once

#include "render/shader/MultyShader.h"

namespace qm {

// The material shader of model elements.
class MultyShaderDynamic20 : public MultyShader {
public:
    struct Setup {
        int32_t parallax = 0;
        int32_t bones = 0;
        int32_t terrain = 0;
        int32_t normalMap = 0;
        int32_t envMap = 0;
        int32_t ambient = 0;
        int32_t light = 0;
        int32_t lMask = 0;
        int32_t lMode = 0;
        int32_t specular = 0;
    };

    // The product of the vertex radices: 2 * 3 * 6 * 5 * 3 * 2 * 2 * 5 * 2 * 2.
    static constexpr size_t kVertexSlots = 43200;
    // The same product without bones and with specular at 3 instead of 2: 43200 / 5 / 2 * 3.
    static constexpr size_t kPixelSlots = 12960;

    explicit MultyShaderDynamic20(ShaderSet& set);

    void emitDefines() override;
    std::string vertexVariantName() const override;
    std::string pixelVariantName() const override;
    size_t vertexSlotIndex() const override;
    size_t pixelSlotIndex() const override;
    void minimumPixelModel(int32_t& major, int32_t& minor) const override { major = 2, minor = 0; }

    // Set the digits through this before select(); loading steps through the same key.
    Setup& key() { return key_; }
    // Whether the combination of digits is one the effect was compiled for.
    static bool accepts(const Setup& key);

protected:
    std::vector<Digit> vertexDigits() override;
    std::vector<Digit> pixelDigits() override;
    bool acceptsVertexKey() const override { return accepts(key_); }
    bool acceptsPixelKey() const override { return accepts(key_); }

private:
    Setup key_;
};

} // namespace qm
