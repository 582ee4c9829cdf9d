/*
 * Describes a shader family with one key digit: bones picks one of five vertex variants, while a
 * single pixel variant serves them all.
 */
#pragma once

#include "render/shader/MultyShader.h"

namespace qm {

// The scene depth read by depth of field.
class MultyShaderDeph : public MultyShader {
public:
    struct Setup {
        int32_t bones = 0;
    };

    // Five vertex slots match the radix of bones in vertexDigits(), and one pixel slot matches the
    // empty pixel key.
    explicit MultyShaderDeph(ShaderSet& set) : MultyShader(set, 211, 29, 28, 5, 1) {}

    void emitDefines() override;
    std::string vertexVariantName() const override;
    std::string pixelVariantName() const override { return "ps-deph"; }
    // A negative value becomes the largest size_t, which is past the array and so leads to the
    // spare slot.
    size_t vertexSlotIndex() const override { return key_.bones < 0 ? size_t(-1) : size_t(key_.bones); }
    size_t pixelSlotIndex() const override { return 0; }
    void minimumPixelModel(int32_t& major, int32_t& minor) const override { major = 1, minor = 1; }

    Setup& key() { return key_; }

protected:
    std::vector<Digit> vertexDigits() override { return {{&key_.bones, 5}}; }
    // With no digits the enumeration still gives one key, so the pixel shader is loaded once.
    std::vector<Digit> pixelDigits() override { return {}; }

private:
    Setup key_;
};

} // namespace qm
