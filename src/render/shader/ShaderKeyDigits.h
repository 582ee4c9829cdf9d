#pragma once

#include <cstdint>
#include <string>

namespace qm {

// The digits of the uber-shader keys. Each was a preprocessor definition of the same
// name when the variants were compiled, and each adds a suffix to a variant's name.
enum class KeyDigit {
    Bones, Terrain, EnvMap, Light, LMask, Ambient, Specular, NormalMap, Parallax, LMode, Water, Align,
    VertexDebug,
};

class ShaderKeyDigits {
public:
    // The definition name: "BONES", "LIGHT"...
    static const char* name(KeyDigit digit);
    // The name suffix of a value; empty for a value outside the digit's range.
    static const char* suffix(KeyDigit digit, int32_t value);
};

// A variant name: a prefix and suffixes, cut at 255 characters.
class VariantName {
public:
    static constexpr size_t kMaxLength = 255;

    explicit VariantName(const char* prefix) { append(prefix); }
    VariantName& append(const char* text);
    VariantName& digit(KeyDigit digit, int32_t value) { return append(ShaderKeyDigits::suffix(digit, value)); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

} // namespace qm
