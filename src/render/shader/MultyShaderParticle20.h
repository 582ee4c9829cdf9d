/*
 * Describes a shader family with one key digit: align picks one of six vertex variants, and one
 * pixel variant goes with all of them.
 */
#pragma once

#include "render/shader/MultyShader.h"

namespace qm {

// Particles (no draw of the game selects them; their variants must still be in the package).
class MultyShaderParticle20 : public MultyShader {
public:
    struct Setup {
        int32_t align = 0;
    };

    // Six vertex slots match the radix of align in vertexDigits(); the two must change together.
    explicit MultyShaderParticle20(ShaderSet& set) : MultyShader(set, 225, 24, 23, 6, 1) {}

    void emitDefines() override;
    std::string vertexVariantName() const override;
    std::string pixelVariantName() const override { return "ps-particle20"; }
    // A negative align becomes the largest size_t, so the lookup ends in the spare slot.
    size_t vertexSlotIndex() const override { return key_.align < 0 ? size_t(-1) : size_t(key_.align); }
    size_t pixelSlotIndex() const override { return 0; }
    void minimumPixelModel(int32_t& major, int32_t& minor) const override { major = 1, minor = 1; }

    Setup& key() { return key_; }

protected:
    std::vector<Digit> vertexDigits() override { return {{&key_.align, 6}}; }
    // No digits means exactly one key, hence one pixel variant in slot 0.
    std::vector<Digit> pixelDigits() override { return {}; }

private:
    Setup key_;
};

} // namespace qm
