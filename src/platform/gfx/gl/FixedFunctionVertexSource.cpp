// The vertex stage of a fixed-function variant: transform, lighting with each light written
// out for its type, texture coordinates per stage and vertex fog. Lighting runs in camera
// space (the device hands over lights already moved there); positions and directions follow
// Direct3D's row vectors, so matrices arrive as stored and multiply from the left.
#include "platform/gfx/gl/FixedFunctionProgram.h"

namespace qm::gfx {

namespace {

// Opens main(), which vertexSource closes with its last brace. The inputs follow the registers of
// FixedFunctionProgram::inputs(): v2 is texture set 0 and v6 to v12 are sets 1 to 7.
const char* kVertexHead = R"(uniform mat4 qm_world;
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
void main()
{
)";

// Undoes the viewport mapping: with x = 0 and width 800, v3.x = 400 gives ndc 0, and y is flipped
// because screen rows count downwards. v3.w holds 1/w, and scaling by w cancels the later divide
// while keeping interpolation perspective-correct. A zero there counts as w = 1.
const char* kPretransformed = R"(    float w = v3.w != 0.0 ? 1.0 / v3.w : 1.0;
    vec2 ndc = vec2((v3.x - qm_viewport.x) / qm_viewport.z * 2.0 - 1.0,
                    1.0 - (v3.y - qm_viewport.y) / qm_viewport.w * 2.0);
    vec4 pos = vec4(ndc * w, v3.z * w, w);
    vec4 eye = vec4(0.0, 0.0, v3.z, 1.0);
)";

// The names eye and pos are declared by both openings, since fog, lighting and the epilogue refer
// to them. Only this one declares world.
const char* kTransformed = R"(    vec4 world = qm_world * v0;
    vec4 eye = qm_view * world;
    vec4 pos = qm_proj * eye;
)";

// 0 material, 1 diffuse, 2 specular
std::string colorSource(const FixedVertexKey& k, std::int32_t source, const char* material)
{
    // A vertex colour counts only when the declaration supplies it; otherwise the choice falls
    // through to the material uniform.
    if (k.colorVertex && source == 1 && k.hasDiffuse)
        return "diffuse";
    if (k.colorVertex && source == 2 && k.hasSpecular)
        return "specular";
    return material;
}

// What light `i` adds to the sums; `attenuation` and `l` are set before.
std::string lightSums(const FixedVertexKey& k, const std::string& i, const std::string& indent)
{
    // The ambient part is added before the facing test, so a light also brightens surfaces turned
    // away from it.
    std::string s = indent + "ambientSum += attenuation * qm_lightAmbient[" + i + "].rgb;\n"
        + indent + "float nl = max(dot(n, l), 0.0);\n"
        + indent + "diffuseSum += attenuation * nl * qm_lightDiffuse[" + i + "].rgb;\n";
    // Specular needs a lit side. Without a local viewer the direction to the eye is the constant
    // -z, as camera space looks along +z.
    if (k.specularEnable)
        s += indent + "if (nl > 0.0) {\n"
            + indent + "    vec3 toEye = " + (k.localViewer ? "normalize(-eye.xyz)" : "vec3(0.0, 0.0, -1.0)") + ";\n"
            + indent + "    vec3 h = normalize(toEye + l);\n"
            + indent + "    specularSum += attenuation * pow(max(dot(n, h), 0.0), qm_matPower) * qm_lightSpecular[" + i
            + "].rgb;\n" + indent + "}\n";
    return s;
}

std::string light(const FixedVertexKey& k, std::size_t index)
{
    const std::string i = std::to_string(index);
    const std::int32_t type = k.lightType[index];
    // A directional light has no position, so neither range nor attenuation applies. Its direction
    // is negated because l points from the vertex to the light.
    if (type == 3)
        return "    {\n        vec3 l = normalize(-qm_lightDirection[" + i + "]);\n        float attenuation = 1.0;\n"
            + lightSums(k, i, "        ") + "    }\n";
    // A vertex exactly at the range is still lit. With attenuation (1, 0, 0.25) and distance 2 the
    // divisor is 1 + 0 + 1 = 2, giving 0.5. The fallbacks for a zero distance and a zero divisor
    // avoid dividing by zero.
    std::string s = "    {\n        vec3 d = qm_lightPosition[" + i + "] - eye.xyz;\n        float dist = length(d);\n"
        + "        if (!(dist > qm_lightCone[" + i + "].x)) {\n"
        + "            vec3 l = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);\n"
        + "            vec3 a = qm_lightAttenuation[" + i + "];\n"
        + "            float divisor = a.x + a.y * dist + a.z * dist * dist;\n"
        + "            float attenuation = divisor > 0.0 ? 1.0 / divisor : 1.0;\n";
    // rho is the cosine of the angle off the spot's axis. With cosines 0.9 inner and 0.7 outer,
    // rho = 0.8 and falloff 1 give (0.8 - 0.7) / 0.2 = 0.5. The 1e-6 keeps equal cones from
    // dividing by zero.
    if (type == 2)
        s += "            float rho = dot(normalize(qm_lightDirection[" + i + "]), -l);\n"
            + "            vec4 c = qm_lightCone[" + i + "];\n"
            + "            attenuation *= rho > c.z ? 1.0 : rho <= c.w ? 0.0 : pow((rho - c.w) / max(c.z - c.w, 1e-6), c.y);\n";
    // Closes the range test and the light's own block; the block lets the next light declare l and
    // attenuation again.
    return s + lightSums(k, i, "            ") + "        }\n    }\n";
}

std::string lighting(const FixedVertexKey& k)
{
    const auto& m = k.materialSource;
    // These are copies taken before the closing lines overwrite diffuse and specular, which may
    // themselves be the chosen sources.
    std::string s = "    vec4 cd = " + colorSource(k, m[0], "qm_matDiffuse") + ";\n"
        + "    vec4 ca = " + colorSource(k, m[1], "qm_matAmbient") + ";\n"
        + "    vec4 cs = " + colorSource(k, m[2], "qm_matSpecular") + ";\n"
        + "    vec4 ce = " + colorSource(k, m[3], "qm_matEmissive") + ";\n"
        + "    vec3 ambientSum = qm_ambient.rgb;\n    vec3 diffuseSum = vec3(0.0);\n    vec3 specularSum = vec3(0.0);\n";
    // The uniform arrays hold 8 lights, so a larger count is cut there.
    for (std::int32_t i = 0; i < k.lightCount && i < 8; ++i)
        s += light(k, std::size_t(i));
    return s
        + "    diffuse = vec4(clamp(ca.rgb * ambientSum + cd.rgb * diffuseSum + ce.rgb, 0.0, 1.0), clamp(cd.a, 0.0, 1.0));\n"
        + "    specular = vec4(clamp(cs.rgb * specularSum, 0.0, 1.0), specular.a);\n";
}

// Set `set` of the vertex's texture coordinates: a set of fewer than four values reads 1
// after its last one, then 0.
std::string coordinateSet(const FixedVertexKey& k, std::int32_t set)
{
    // Set 3 reads v8, from 6 + 3 - 1.
    const std::string t = set == 0 ? "v2" : "v" + std::to_string(FixedFunctionProgram::kTexCoordRegister + set - 1);
    switch (k.texSize[std::size_t(set)]) {
    case 0: return "vec4(0.0)";
    case 1: return "vec4(" + t + ".x, 1.0, 0.0, 0.0)";
    case 2: return "vec4(" + t + ".xy, 1.0, 0.0)";
    case 3: return "vec4(" + t + ".xyz, 1.0)";
    default: return t;
    }
}

std::string textureCoordinates(const FixedVertexKey& k, std::size_t index)
{
    const std::string i = std::to_string(index);
    // The upper 16 bits choose the generated source and the low three bits the vertex set:
    // 0x00020001 is mode 2, camera-space position, and its set number is ignored.
    const std::int32_t mode = k.texIndex[index] >> 16;
    const std::string t = "t" + i;
    std::string s = "    vec4 " + t + " = "
        + (mode == 1   ? std::string("vec4(n, 1.0)")
           : mode == 2 ? std::string("vec4(eye.xyz, 1.0)")
           : mode == 3 ? std::string("vec4(reflect(normalize(eye.xyz), n), 1.0)")
                       : coordinateSet(k, k.texIndex[index] & 7))
        + ";\n";
    // The low byte is the coordinate count and 256 the projected flag. A value of 259 means count
    // 3 and projected, so the divisor q becomes component 2 of the transformed coordinate. Without
    // a transform q stays 1.0.
    const std::int32_t count = k.texFlags[index] & 255;
    std::string q = "1.0";
    if (count != 0) {
        s += "    " + t + " = qm_texMatrix[" + i + "] * " + t + ";\n";
        if ((k.texFlags[index] & 256) != 0 && count >= 2)
            q = t + "[" + std::to_string(count - 1) + "]";
    }
    return s + "    qm_tex[" + i + "] = vec4(" + t + ".xyz, " + q + ");\n";
}

} // namespace

// Joins the text in an order GLSL depends on: positions first, then the normal and colours, which
// lighting, texture coordinates and fog use by name.
std::string FixedFunctionProgram::vertexSource(const FixedVertexKey& key)
{
    const bool pre = key.pretransformed != 0;
    const bool fog = key.fogVertexMode > 0 && !pre;
    std::string s = std::string("#version 330 core\n") + ShaderTranslator::vertexInterface()
        + (fog ? ShaderTranslator::fogFunction() : "") + kVertexHead + (pre ? kPretransformed : kTransformed);
    // The inverse transpose keeps normals perpendicular under uneven scaling. A missing normal
    // becomes zero rather than undeclared, because lighting and generated coordinates still name
    // n.
    s += key.hasNormal ? "    vec3 n = transpose(inverse(mat3(qm_view * qm_world))) * v4.xyz;\n" : "    vec3 n = vec3(0.0);\n";
    // normalize of a zero vector is undefined in GLSL, hence the length test.
    if (key.hasNormal && key.normalize)
        s += "    if (dot(n, n) > 0.0)\n        n = normalize(n);\n";
    s += std::string("    vec4 diffuse = ") + (key.hasDiffuse ? "v1" : "vec4(1.0)") + ";\n";
    s += std::string("    vec4 specular = ") + (key.hasSpecular ? "v5" : "vec4(0.0)") + ";\n";
    if (key.lighting && !pre)
        s += lighting(key);
    s += "    qm_color[0] = diffuse;\n    qm_color[1] = specular;\n";
    for (std::size_t i = 0; i < key.texIndex.size(); ++i)
        s += textureCoordinates(key, i);
    // Pre-transformed vertices carry their fog in the specular alpha.
    if (fog)
        s += "    qm_fog = qm_fogFactor(" + std::to_string(key.fogVertexMode) + ", "
            + (key.rangeFog ? "length(eye.xyz)" : "eye.z") + ", qm_fogParams);\n";
    else
        s += std::string("    qm_fog = ") + (key.hasSpecular ? "v5.a" : "1.0") + ";\n";
    // Pre-transformed text declares no world variable, so a constant is passed in its place.
    return s + ShaderTranslator::vertexEpilogue("pos", pre ? "vec4(0.0)" : "world") + "}\n";
}

} // namespace qm::gfx
