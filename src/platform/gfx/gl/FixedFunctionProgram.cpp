#include "platform/gfx/gl/FixedFunctionProgram.h"

namespace qm::gfx {

namespace {

const char* kVertexBody = R"(uniform mat4 qm_wvp;
uniform bool qm_pretransformed;
uniform vec4 qm_viewport;
in vec4 v0;
in vec4 v1;
in vec4 v2;
in vec4 v3;
void main()
{
    vec4 pos;
    if (qm_pretransformed) {
        float w = v3.w != 0.0 ? 1.0 / v3.w : 1.0;
        vec2 ndc = vec2((v3.x - qm_viewport.x) / qm_viewport.z * 2.0 - 1.0,
                        1.0 - (v3.y - qm_viewport.y) / qm_viewport.w * 2.0);
        pos = vec4(ndc * w, v3.z * w, w);
    } else {
        pos = qm_wvp * v0;
    }
    for (int i = 0; i < 8; ++i)
        qm_tex[i] = vec4(0.0);
    qm_tex[0] = v2;
    qm_color[0] = v1;
    qm_color[1] = vec4(0.0);
    qm_fog = 0.0;
)";

const char* kPixelBody = R"(uniform sampler2D s0;
uniform bool qm_hasTexture;
uniform int qm_colorOp;
uniform int qm_colorArg1;
uniform int qm_colorArg2;
uniform int qm_alphaOp;
uniform int qm_alphaArg1;
uniform int qm_alphaArg2;
uniform vec4 qm_textureFactor;
vec4 qm_arg(int arg, vec4 tex)
{
    int which = arg & 7;
    vec4 v = which == 2 ? tex : which == 3 ? qm_textureFactor : which == 4 ? qm_color[1] : qm_color[0];
    if ((arg & 0x10) != 0)
        v = 1.0 - v;
    if ((arg & 0x20) != 0)
        v = v.aaaa;
    return v;
}
vec4 qm_op(int op, int arg1, int arg2, vec4 tex)
{
    vec4 a = qm_arg(arg1, tex);
    vec4 b = qm_arg(arg2, tex);
    switch (op) {
    case 1: return qm_color[0];
    case 2: return a;
    case 3: return b;
    case 5: return clamp(2.0 * a * b, 0.0, 1.0);
    case 6: return clamp(4.0 * a * b, 0.0, 1.0);
    case 7: return clamp(a + b, 0.0, 1.0);
    case 8: return clamp(a + b - 0.5, 0.0, 1.0);
    case 10: return clamp(a - b, 0.0, 1.0);
    default: return a * b;
    }
}
void main()
{
    vec4 tex = qm_hasTexture ? texture(s0, qm_tex[0].xy) : vec4(1.0);
    vec4 color = vec4(qm_op(qm_colorOp, qm_colorArg1, qm_colorArg2, tex).rgb,
                      qm_op(qm_alphaOp, qm_alphaArg1, qm_alphaArg2, tex).a);
)";

} // namespace

std::string FixedFunctionProgram::vertexSource()
{
    return std::string("#version 330 core\n") + ShaderTranslator::vertexInterface() + kVertexBody
        + ShaderTranslator::vertexEpilogue("pos") + "}\n";
}

std::string FixedFunctionProgram::pixelSource()
{
    return std::string("#version 330 core\n") + ShaderTranslator::pixelInterface() + kPixelBody
        + ShaderTranslator::pixelEpilogue("color") + "}\n";
}

std::vector<ShaderInput> FixedFunctionProgram::inputs()
{
    return {{0, DeclUsage::Position, 0},
            {kDiffuseRegister, DeclUsage::Color, 0},
            {2, DeclUsage::TexCoord, 0},
            {3, DeclUsage::PositionT, 0}};
}

} // namespace qm::gfx
