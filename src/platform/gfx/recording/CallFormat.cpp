/*
 * Turns call arguments, states and structures into the short text used in transcript lines. The
 * number helpers num, hex and flt sit at the bottom; the vector, colour and structure formatters
 * are put together from them, so a change to one of the three shows in many kinds of line. The
 * functions keep no state and return new strings. Enum values with a known name print as that name
 * in the state and result helpers, and as a number otherwise.
 */
#include "platform/gfx/recording/CallFormat.h"

#include <type_traits>

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace qm::gfx::callformat {

// 65535 prints as "65535", while 65536 prints as "0x00010000".
std::string num(std::uint32_t value)
{
    return value < 65536 ? std::to_string(value) : hex(value);
}

std::string hex(std::uint32_t value)
{
    char buf[16];
    // Needs ten characters and the terminator, which fits the 16 bytes.
    std::snprintf(buf, sizeof buf, "0x%08X", value);
    return buf;
}

namespace {

// Appends the shortest exact form of `value` at `at`; returns the end.
char* putFloat(char* at, char* end, float value)
{
    // to_chars ignores the locale and writes no terminator, so callers must use the returned end.
    // 1.0f becomes "1" and 0.1f becomes "0.1".
    return std::to_chars(at, end, value).ptr;
}

} // namespace

std::string flt(float value)
{
    char buf[32];
    return std::string(buf, putFloat(buf, buf + sizeof buf, value));
}

// A count of 0 gives "[]" without reading values, so the pointer may then be null.
std::string floats(const float* values, std::uint32_t count)
{
    std::string out = "[";
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        out += flt(values[i]);
    }
    return out + "]";
}

// Formatted in one buffer, so a matrix costs one string.
std::string matrix(const Matrix& m)
{
    // The shortest form of a float takes at most 15 characters and the punctuation takes 20, so a
    // matrix needs no more than 260 of these 336 bytes.
    char buf[16 * 20 + 16];
    char* const end = buf + sizeof buf;
    char* at = buf;
    *at++ = '[';
    for (int r = 0; r < 4; ++r) {
        if (r) {
            *at++ = ',';
            *at++ = ' ';
        }
        for (int c = 0; c < 4; ++c) {
            if (c)
                *at++ = ' ';
            at = putFloat(at, end, m.m[r][c]);
        }
    }
    *at++ = ']';
    return std::string(buf, at);
}

std::string rect(const Rect* r)
{
    // A missing rectangle is a valid argument and prints as a word of its own, distinct from an
    // empty one such as {0 0 0 0}.
    if (!r)
        return "null";
    return "{" + std::to_string(r->left) + " " + std::to_string(r->top) + " " + std::to_string(r->right) + " "
        + std::to_string(r->bottom) + "}";
}

std::string colorValue(const ColorValue& c)
{
    const float v[4] = {c.r, c.g, c.b, c.a};
    return floats(v, 4);
}

std::string vec(const Vector3& v)
{
    const float f[3] = {v.x, v.y, v.z};
    return floats(f, 3);
}

std::string result(Result r)
{
    const char* name = resultName(r);
    // A code without a name would lose its value as "UNKNOWN", so its hex digits are printed
    // instead.
    return std::strcmp(name, "UNKNOWN") == 0 ? hex(static_cast<std::uint32_t>(r)) : std::string(name);
}

std::string renderState(RenderState state)
{
    const char* name = renderStateName(state);
    return name ? name : num(static_cast<std::uint32_t>(state));
}

std::string renderStateValue(RenderState state, std::uint32_t value)
{
    // Float states carry their bits in the integer. 0x3F800000 prints as "1f" for a float state
    // and as "0x3F800000" for any other.
    return isFloatRenderState(state) ? flt(std::bit_cast<float>(value)) + "f" : num(value);
}

std::string samplerState(SamplerState state)
{
    const char* name = samplerStateName(state);
    return name ? name : num(static_cast<std::uint32_t>(state));
}

std::string stageState(TextureStageState state)
{
    const char* name = textureStageStateName(state);
    return name ? name : num(static_cast<std::uint32_t>(state));
}

std::string stageStateValue(TextureStageState state, std::uint32_t value)
{
    return isFloatTextureStageState(state) ? flt(std::bit_cast<float>(value)) + "f" : num(value);
}

std::string light(const Light& l)
{
    return "{type=" + num(static_cast<std::uint32_t>(l.type)) + " diffuse=" + colorValue(l.diffuse)
        + " specular=" + colorValue(l.specular) + " ambient=" + colorValue(l.ambient) + " position=" + vec(l.position)
        + " direction=" + vec(l.direction) + " range=" + flt(l.range) + " falloff=" + flt(l.falloff)
        + " attenuation=" + flt(l.attenuation0) + "/" + flt(l.attenuation1) + "/" + flt(l.attenuation2)
        + " theta=" + flt(l.theta) + " phi=" + flt(l.phi) + "}";
}

std::string material(const Material& m)
{
    return "{diffuse=" + colorValue(m.diffuse) + " ambient=" + colorValue(m.ambient) + " specular="
        + colorValue(m.specular) + " emissive=" + colorValue(m.emissive) + " power=" + flt(m.power) + "}";
}

std::string viewport(const Viewport& v)
{
    return "{" + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.width) + "x"
        + std::to_string(v.height) + " z=" + flt(v.minZ) + ".." + flt(v.maxZ) + "}";
}

std::string presentation(const PresentParameters& p)
{
    // Multisample type and swap effect print as plain numbers, and the depth format appears only
    // when the automatic depth buffer is on.
    return "{" + std::to_string(p.backBufferWidth) + "x" + std::to_string(p.backBufferHeight) + " "
        + formatName(p.backBufferFormat) + " count=" + std::to_string(p.backBufferCount)
        + " ms=" + std::to_string(static_cast<std::uint32_t>(p.multiSampleType)) + "/"
        + std::to_string(p.multiSampleQuality) + " swap=" + std::to_string(static_cast<std::uint32_t>(p.swapEffect))
        + (p.windowed ? " windowed" : " fullscreen")
        + " depth=" + (p.enableAutoDepthStencil ? formatName(p.autoDepthStencilFormat) : "none")
        + " hz=" + std::to_string(p.fullScreenRefreshRateInHz) + " interval=" + hex(p.presentationInterval) + "}";
}

std::string gammaRamp(const GammaRamp& g)
{
    // Samples four of the 256 entries to keep the line short, so ramps that differ only at other
    // positions print the same.
    auto channel = [](const std::array<std::uint16_t, 256>& c) {
        return "[" + std::to_string(c[0]) + " " + std::to_string(c[64]) + " " + std::to_string(c[128]) + " "
            + std::to_string(c[255]) + "]";
    };
    return "{r=" + channel(g.red) + " g=" + channel(g.green) + " b=" + channel(g.blue) + "}";
}

template <typename T>
std::string registers(const T* values, std::uint32_t count, std::uint32_t width)
{
    // Null prints as "null", whereas a valid pointer with a count of 0 gives an empty string.
    if (!values)
        return "null";
    std::string out;
    for (std::uint32_t r = 0; r < count; ++r) {
        out += r ? ", [" : "[";
        // Values are stored register after register: with a width of 4, register 1 starts at
        // values[4].
        for (std::uint32_t i = 0; i < width; ++i) {
            out += i ? " " : "";
            if constexpr (std::is_floating_point_v<T>)
                out += flt(values[r * width + i]);
            else
                out += std::to_string(values[r * width + i]);
        }
        out += "]";
    }
    return out;
}

// The template body lives in this source file, so another value type needs its own instantiation
// here or its callers fail to link.
template std::string registers<float>(const float*, std::uint32_t, std::uint32_t);
template std::string registers<std::int32_t>(const std::int32_t*, std::uint32_t, std::uint32_t);

} // namespace qm::gfx::callformat
