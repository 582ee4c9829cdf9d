#include "platform/gfx/gl/FixedFunctionProgram.h"

#include <cstring>

namespace qm::gfx {

namespace {

// Transform, lighting, texture coordinates and vertex fog. Lighting runs in camera space
// (the device hands over lights already moved there); positions and directions follow
// Direct3D's row vectors, so matrices arrive as stored and multiply from the left.
const char* kVertexBody = R"(uniform mat4 qm_world;
uniform mat4 qm_view;
uniform mat4 qm_proj;
uniform vec4 qm_viewport;
uniform vec4 qm_ambient;
uniform vec4 qm_matDiffuse;
uniform vec4 qm_matAmbient;
uniform vec4 qm_matSpecular;
uniform vec4 qm_matEmissive;
uniform float qm_matPower;
uniform vec4 qm_lightDiffuse[8];
uniform vec4 qm_lightSpecular[8];
uniform vec4 qm_lightAmbient[8];
uniform vec3 qm_lightPosition[8];
uniform vec3 qm_lightDirection[8];
uniform vec4 qm_lightCone[8]; // range, falloff, cos(theta / 2), cos(phi / 2)
uniform vec3 qm_lightAttenuation[8];
uniform mat4 qm_texMatrix[8];
uniform vec3 qm_fogParams;
in vec4 v0;
in vec4 v1;
in vec4 v2;
in vec4 v3;
in vec4 v4;
in vec4 v5;
in vec4 v6;
in vec4 v7;
in vec4 v8;
in vec4 v9;
in vec4 v10;
in vec4 v11;
in vec4 v12;
vec4 qm_set(int i)
{
    vec4 t = i == 0 ? v2 : i == 1 ? v6 : i == 2 ? v7 : i == 3 ? v8 : i == 4 ? v9 : i == 5 ? v10 : i == 6 ? v11 : v12;
    int n = qm_texSize[i];
    // A set of fewer than four values reads 1 after its last one, then 0.
    return n == 0 ? vec4(0.0) : n == 1 ? vec4(t.x, 1.0, 0.0, 0.0) : n == 2 ? vec4(t.xy, 1.0, 0.0)
         : n == 3 ? vec4(t.xyz, 1.0) : t;
}
vec4 qm_source(int source, vec4 material, vec4 diffuse, vec4 specular)
{
    if (qm_colorVertex && source == 1 && qm_hasDiffuse)
        return diffuse;
    if (qm_colorVertex && source == 2 && qm_hasSpecular)
        return specular;
    return material;
}
void main()
{
    vec4 world = qm_world * v0;
    vec4 eye = qm_view * world;
    vec4 pos;
    if (qm_pretransformed) {
        float w = v3.w != 0.0 ? 1.0 / v3.w : 1.0;
        vec2 ndc = vec2((v3.x - qm_viewport.x) / qm_viewport.z * 2.0 - 1.0,
                        1.0 - (v3.y - qm_viewport.y) / qm_viewport.w * 2.0);
        pos = vec4(ndc * w, v3.z * w, w);
        eye = vec4(0.0, 0.0, v3.z, 1.0);
    } else {
        pos = qm_proj * eye;
    }
    vec3 n = qm_hasNormal ? transpose(inverse(mat3(qm_view * qm_world))) * v4.xyz : vec3(0.0);
    if (qm_normalize && dot(n, n) > 0.0)
        n = normalize(n);
    vec4 diffuse = qm_hasDiffuse ? v1 : vec4(1.0);
    vec4 specular = qm_hasSpecular ? v5 : vec4(0.0);
    if (qm_lighting && !qm_pretransformed) {
        vec4 cd = qm_source(qm_materialSource.x, qm_matDiffuse, diffuse, specular);
        vec4 ca = qm_source(qm_materialSource.y, qm_matAmbient, diffuse, specular);
        vec4 cs = qm_source(qm_materialSource.z, qm_matSpecular, diffuse, specular);
        vec4 ce = qm_source(qm_materialSource.w, qm_matEmissive, diffuse, specular);
        vec3 ambientSum = qm_ambient.rgb;
        vec3 diffuseSum = vec3(0.0);
        vec3 specularSum = vec3(0.0);
        for (int i = 0; i < qm_lightCount; ++i) {
            vec3 l;
            float attenuation = 1.0;
            if (qm_lightType[i] == 3) {
                l = normalize(-qm_lightDirection[i]);
            } else {
                vec3 d = qm_lightPosition[i] - eye.xyz;
                float dist = length(d);
                if (dist > qm_lightCone[i].x)
                    continue;
                l = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);
                vec3 a = qm_lightAttenuation[i];
                float divisor = a.x + a.y * dist + a.z * dist * dist;
                attenuation = divisor > 0.0 ? 1.0 / divisor : 1.0;
                if (qm_lightType[i] == 2) {
                    float rho = dot(normalize(qm_lightDirection[i]), -l);
                    vec4 c = qm_lightCone[i];
                    float spot = rho > c.z ? 1.0 : rho <= c.w ? 0.0 : pow((rho - c.w) / max(c.z - c.w, 1e-6), c.y);
                    attenuation *= spot;
                }
            }
            ambientSum += attenuation * qm_lightAmbient[i].rgb;
            float nl = max(dot(n, l), 0.0);
            diffuseSum += attenuation * nl * qm_lightDiffuse[i].rgb;
            if (qm_specularEnable && nl > 0.0) {
                vec3 toEye = qm_localViewer ? normalize(-eye.xyz) : vec3(0.0, 0.0, -1.0);
                vec3 h = normalize(toEye + l);
                specularSum += attenuation * pow(max(dot(n, h), 0.0), qm_matPower) * qm_lightSpecular[i].rgb;
            }
        }
        diffuse = vec4(clamp(ca.rgb * ambientSum + cd.rgb * diffuseSum + ce.rgb, 0.0, 1.0), clamp(cd.a, 0.0, 1.0));
        specular = vec4(clamp(cs.rgb * specularSum, 0.0, 1.0), specular.a);
    }
    qm_color[0] = diffuse;
    qm_color[1] = specular;
    for (int i = 0; i < 8; ++i) {
        int mode = qm_texIndex[i] >> 16;
        vec4 t = mode == 1 ? vec4(n, 1.0)
               : mode == 2 ? vec4(eye.xyz, 1.0)
               : mode == 3 ? vec4(reflect(normalize(eye.xyz), n), 1.0)
               : qm_set(qm_texIndex[i] & 7);
        int count = qm_texFlags[i] & 255;
        float q = 1.0;
        if (count != 0) {
            t = qm_texMatrix[i] * t;
            if ((qm_texFlags[i] & 256) != 0 && count >= 2)
                q = t[count - 1];
        }
        qm_tex[i] = vec4(t.xyz, q);
    }
    // Pre-transformed vertices carry their fog in the specular alpha.
    if (qm_fogVertexMode > 0 && !qm_pretransformed)
        qm_fog = qm_fogFactor(qm_fogVertexMode, qm_rangeFog ? length(eye.xyz) : eye.z, qm_fogParams);
    else
        qm_fog = qm_hasSpecular ? v5.a : 1.0;
)";

// Texture stages 0..7, each combining its arguments into CURRENT or TEMP, then specular.
const char* kPixelHead = R"(uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
uniform sampler2D s4;
uniform sampler2D s5;
uniform sampler2D s6;
uniform sampler2D s7;
uniform vec4 qm_stageConstant[8];
uniform vec4 qm_textureFactor;
vec4 qm_current;
vec4 qm_temp;
vec4 qm_arg(int arg, vec4 tex, int stage)
{
    int which = arg & 7;
    vec4 v = which == 0 ? qm_color[0] : which == 1 ? qm_current : which == 2 ? tex : which == 3 ? qm_textureFactor
           : which == 4 ? qm_color[1] : which == 5 ? qm_temp : qm_stageConstant[stage];
    if ((arg & 0x10) != 0)
        v = 1.0 - v;
    if ((arg & 0x20) != 0)
        v = v.aaaa;
    return v;
}
vec4 qm_combine(int op, vec4 a0, vec4 a1, vec4 a2, vec4 tex)
{
    switch (op) {
    case 2: return a1;
    case 3: return a2;
    case 5: return 2.0 * a1 * a2;
    case 6: return 4.0 * a1 * a2;
    case 7: return a1 + a2;
    case 8: return a1 + a2 - 0.5;
    case 9: return 2.0 * (a1 + a2 - 0.5);
    case 10: return a1 - a2;
    case 11: return a1 + a2 - a1 * a2;
    case 12: return mix(a2, a1, qm_color[0].a);
    case 13: return mix(a2, a1, tex.a);
    case 14: return mix(a2, a1, qm_textureFactor.a);
    case 15: return a1 + a2 * (1.0 - tex.a);
    case 16: return mix(a2, a1, qm_current.a);
    case 18: return vec4(a1.rgb + a1.a * a2.rgb, a1.a);
    case 19: return vec4(a1.rgb * a2.rgb + a1.a, a1.a);
    case 20: return vec4((1.0 - a1.a) * a2.rgb + a1.rgb, a1.a);
    case 21: return vec4((1.0 - a1.rgb) * a2.rgb + a1.a, a1.a);
    case 24: return vec4(dot(2.0 * a1.rgb - 1.0, 2.0 * a2.rgb - 1.0));
    case 25: return a0 + a1 * a2;
    case 26: return mix(a2, a1, a0);
    default: return a1 * a2;
    }
}
void qm_stage(int i, vec4 tex, inout bool on)
{
    on = on && qm_colorOp[i] != 1;
    if (!on)
        return;
    vec4 c = clamp(qm_combine(qm_colorOp[i], qm_arg(qm_colorArg0[i], tex, i), qm_arg(qm_colorArg1[i], tex, i),
                              qm_arg(qm_colorArg2[i], tex, i), tex), 0.0, 1.0);
    // The dot product fills alpha too; a disabled alpha operation keeps the current alpha.
    if (qm_colorOp[i] != 24)
        c.a = qm_alphaOp[i] == 1 ? qm_current.a
            : clamp(qm_combine(qm_alphaOp[i], qm_arg(qm_alphaArg0[i], tex, i), qm_arg(qm_alphaArg1[i], tex, i),
                               qm_arg(qm_alphaArg2[i], tex, i), tex), 0.0, 1.0).a;
    if (qm_resultArg[i] == 5)
        qm_temp = c;
    else
        qm_current = c;
}
vec4 qm_sample(sampler2D s, int i)
{
    int d = qm_texDivide[i];
    return qm_stageTexture[i] ? texture(s, d == 0 ? qm_tex[i].xy : qm_tex[i].xy / qm_tex[i][d - 1]) : vec4(1.0);
}
void main()
{
    qm_current = qm_color[0];
    qm_temp = vec4(0.0);
    bool on = true;
    qm_stage(0, qm_sample(s0, 0), on);
    qm_stage(1, qm_sample(s1, 1), on);
    qm_stage(2, qm_sample(s2, 2), on);
    qm_stage(3, qm_sample(s3, 3), on);
    qm_stage(4, qm_sample(s4, 4), on);
    qm_stage(5, qm_sample(s5, 5), on);
    qm_stage(6, qm_sample(s6, 6), on);
    qm_stage(7, qm_sample(s7, 7), on);
    vec4 color = qm_current;
    if (qm_specularAdd)
        color.rgb = clamp(color.rgb + qm_color[1].rgb, 0.0, 1.0);
)";

std::string constant(const char* type, const char* name, std::int32_t value)
{
    const std::string v = std::strcmp(type, "bool") == 0 ? (value ? "true" : "false") : std::to_string(value);
    return std::string("const ") + type + " " + name + " = " + v + ";\n";
}

template <std::size_t N>
std::string constant(const char* type, const char* name, const std::array<std::int32_t, N>& values)
{
    const bool isBool = std::strcmp(type, "bool") == 0;
    std::string list;
    for (std::size_t i = 0; i < N; ++i)
        list += (i ? ", " : "") + (isBool ? std::string(values[i] ? "true" : "false") : std::to_string(values[i]));
    const std::string n = std::to_string(N);
    return std::string("const ") + type + " " + name + "[" + n + "] = " + type + "[" + n + "](" + list + ");\n";
}

// The state the variant is built for, declared under the names the program reads.
std::string vertexConstants(const FixedVertexKey& k)
{
    const auto& m = k.materialSource;
    return constant("bool", "qm_pretransformed", k.pretransformed) + constant("bool", "qm_hasNormal", k.hasNormal)
        + constant("bool", "qm_hasDiffuse", k.hasDiffuse) + constant("bool", "qm_hasSpecular", k.hasSpecular)
        + constant("int", "qm_texSize", k.texSize) + constant("bool", "qm_lighting", k.lighting)
        + constant("bool", "qm_colorVertex", k.colorVertex) + constant("bool", "qm_normalize", k.normalize)
        + constant("bool", "qm_localViewer", k.localViewer) + constant("bool", "qm_specularEnable", k.specularEnable)
        // 0 material, 1 diffuse, 2 specular
        + "const ivec4 qm_materialSource = ivec4(" + std::to_string(m[0]) + ", " + std::to_string(m[1]) + ", "
        + std::to_string(m[2]) + ", " + std::to_string(m[3]) + ");\n"
        + constant("int", "qm_lightCount", k.lightCount) + constant("int", "qm_lightType", k.lightType)
        + constant("int", "qm_texIndex", k.texIndex) + constant("int", "qm_texFlags", k.texFlags)
        + constant("int", "qm_fogVertexMode", k.fogVertexMode) + constant("bool", "qm_rangeFog", k.rangeFog);
}

std::string pixelConstants(const FixedPixelKey& k)
{
    return constant("bool", "qm_stageTexture", k.stageTexture) + constant("int", "qm_texDivide", k.texDivide)
        + constant("int", "qm_colorOp", k.colorOp) + constant("int", "qm_colorArg0", k.colorArg0)
        + constant("int", "qm_colorArg1", k.colorArg1) + constant("int", "qm_colorArg2", k.colorArg2)
        + constant("int", "qm_alphaOp", k.alphaOp) + constant("int", "qm_alphaArg0", k.alphaArg0)
        + constant("int", "qm_alphaArg1", k.alphaArg1) + constant("int", "qm_alphaArg2", k.alphaArg2)
        + constant("int", "qm_resultArg", k.resultArg) + constant("bool", "qm_specularAdd", k.specularAdd);
}

std::string testAndFogConstants(const FixedPixelKey& k)
{
    return constant("int", "qm_alphaFunc", k.alphaFunc) + constant("bool", "qm_fogEnable", k.fogEnable)
        + constant("int", "qm_fogTableMode", k.fogTableMode) + constant("bool", "qm_fogUseW", k.fogUseW);
}

} // namespace

std::string FixedFunctionProgram::vertexSource(const FixedVertexKey& key)
{
    return std::string("#version 330 core\n") + ShaderTranslator::vertexInterface() + ShaderTranslator::fogFunction()
        + vertexConstants(key) + kVertexBody
        + ShaderTranslator::vertexEpilogue("pos", "(qm_pretransformed ? vec4(0.0) : world)") + "}\n";
}

std::string FixedFunctionProgram::pixelSource(const FixedPixelKey& key)
{
    return std::string("#version 330 core\n") + ShaderTranslator::pixelInterface(testAndFogConstants(key))
        + ShaderTranslator::fogFunction()
        + pixelConstants(key) + kPixelHead + ShaderTranslator::pixelEpilogue("color", true) + "}\n";
}

std::vector<ShaderInput> FixedFunctionProgram::inputs()
{
    std::vector<ShaderInput> in{{0, DeclUsage::Position, 0},  {kDiffuseRegister, DeclUsage::Color, 0},
                                {2, DeclUsage::TexCoord, 0},  {3, DeclUsage::PositionT, 0},
                                {kNormalRegister, DeclUsage::Normal, 0}, {kSpecularRegister, DeclUsage::Color, 1}};
    for (std::uint8_t set = 1; set < 8; ++set)
        in.push_back({kTexCoordRegister + set - 1u, DeclUsage::TexCoord, set});
    return in;
}

} // namespace qm::gfx
