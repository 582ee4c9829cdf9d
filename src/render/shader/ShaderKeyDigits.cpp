/*
 * Maps each digit of a shader key to a name and to a suffix chosen by the digit's value, and joins
 * such suffixes into a variant name. VariantName starts from a prefix and appends in the order its
 * caller adds the digits, so that order is part of the name.
 */
#include "render/shader/ShaderKeyDigits.h"

#include <array>
#include <span>

namespace qm {

namespace {

// The span lets each digit have a list of its own length, and the digit's value is the index into
// it.
struct DigitTable {
    const char* name;
    std::span<const char* const> suffixes;
};

// Zero bones still adds "-", and two bones add "-2".
constexpr const char* kBones[] = {"-", "-1", "-2", "-3", "-4"};
constexpr const char* kTerrain[] = {"", "-T"};
constexpr const char* kEnvMap[] = {"", "VE", "VEm", "RE", "REm"};
constexpr const char* kLight[] = {"", "+P", "+D"};
constexpr const char* kLMask[] = {"", "+msk"};
constexpr const char* kAmbient[] = {"", "[B]", "[T]", "[Lm]", "[S]", "[U]"};
constexpr const char* kSpecular[] = {"", "S", "Sm"};
constexpr const char* kNormalMap[] = {"", "N"};
constexpr const char* kParallax[] = {"", "#"};
constexpr const char* kLMode[] = {"", "+A", "+Am"};
constexpr const char* kWater[] = {"-river", "-lake", "-ocean"};
constexpr const char* kAlign[] = {"-eye", "-eye+", "-up", "-particle", "-particle2", "-floor"};
constexpr const char* kVertexDebug[] = {"-dTangent", "-dBinormal", "-dNormal", "-dLight",
                                        "-dEye",     "-dCT",       "-dCB",     "-dCN"};

// In the order of KeyDigit.
const std::array<DigitTable, 13> kDigits = {{
    {"BONES", kBones},
    {"TERRAIN", kTerrain},
    {"ENVMAP", kEnvMap},
    {"LIGHT", kLight},
    {"LMASK", kLMask},
    {"AMBIENT", kAmbient},
    {"SPECULAR", kSpecular},
    {"NORMALMAP", kNormalMap},
    {"PARALLAX", kParallax},
    {"LMODE", kLMode},
    {"WATER", kWater},
    {"ALIGN", kAlign},
    {"VERTEXDEBUG", kVertexDebug},
}};

} // namespace

const char* ShaderKeyDigits::name(KeyDigit digit)
{
    return kDigits[size_t(digit)].name;
}

const char* ShaderKeyDigits::suffix(KeyDigit digit, int32_t value)
{
    const auto& suffixes = kDigits[size_t(digit)].suffixes;
    // LIGHT has three values: 2 gives "+D", while 3 or -1 gives an empty suffix and leaves the
    // name unchanged.
    return value >= 0 && size_t(value) < suffixes.size() ? suffixes[size_t(value)] : "";
}

VariantName& VariantName::append(const char* text)
{
    const std::string_view more(text);
    // The text never grows past kMaxLength, so the subtraction cannot go below zero. With 250
    // characters held, only the first 5 of a longer text are added.
    text_.append(more.substr(0, kMaxLength - text_.size()));
    return *this;
}

} // namespace qm
