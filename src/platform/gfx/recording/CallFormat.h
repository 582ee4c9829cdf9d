#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/gfx/PresentParameters.h"
#include "platform/gfx/Records.h"
#include "platform/gfx/RenderStates.h"
#include "platform/gfx/Result.h"

namespace qm::gfx::callformat {

// Pieces of transcript lines. Numbers below 65536 print in decimal, larger ones in hex,
// floats in their shortest exact form.
std::string num(std::uint32_t value);
std::string hex(std::uint32_t value);
std::string flt(float value);
std::string floats(const float* values, std::uint32_t count);
std::string matrix(const Matrix& m);
std::string rect(const Rect* r);
std::string colorValue(const ColorValue& c);
std::string vec(const Vector3& v);
std::string result(Result r);
std::string renderState(RenderState state);
// The value of a render state: a float for float states, else num().
std::string renderStateValue(RenderState state, std::uint32_t value);
std::string samplerState(SamplerState state);
std::string stageState(TextureStageState state);
std::string stageStateValue(TextureStageState state, std::uint32_t value);
std::string light(const Light& l);
std::string material(const Material& m);
std::string viewport(const Viewport& v);
std::string presentation(const PresentParameters& p);
std::string gammaRamp(const GammaRamp& g);
// Shader constant registers: "[a b c d], [e f g h]" for `count` registers of `width` values.
template <typename T>
std::string registers(const T* values, std::uint32_t count, std::uint32_t width);

// Room a call's line keeps for the result that follows it, so recording it does not grow the string.
constexpr std::size_t kResultRoom = 32;

// "name(a, b, c)" from already formatted arguments.
template <typename... Args>
std::string call(const char* name, const Args&... args)
{
    const std::size_t nameLength = std::char_traits<char>::length(name);
    std::string out;
    out.reserve(nameLength + (std::string_view(args).size() + ... + 0) + 2 * sizeof...(args) + 2 + kResultRoom);
    out.append(name, nameLength);
    out += '(';
    bool first = true;
    ((out += (first ? "" : ", "), out += args, first = false), ...);
    out += ')';
    return out;
}

} // namespace qm::gfx::callformat
