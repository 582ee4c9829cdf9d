/*
 * Turns a shader token stream into the source of one GLSL 3.30 shader. After parsing and a
 * structure check, run() goes over the instructions to settle sampler types, then to collect
 * constants and labels, and then to translate each one through instruction(), which hands it to a
 * handler by opcode. The handlers append text to separate buffers for globals, prologue,
 * subroutines, body and output copies, and run() joins these at the end between generated
 * declarations and an epilogue. Failures are recorded in error_, often while a handler goes on
 * building text, so a handler's result counts only if error_ is still empty.
 */
#include "platform/gfx/gl/ShaderTranslator.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "platform/gfx/shader/OpcodeTable.h"
#include "platform/gfx/shader/ShaderParser.h"
#include "platform/gfx/shader/ShaderStructure.h"

namespace qm::gfx {

namespace {

constexpr std::uint32_t kUsageIndexShift = 16;
constexpr std::uint32_t kSamplerTypeShift = 27;
constexpr std::uint8_t kSampler2d = 2;
constexpr std::uint8_t kSamplerCube = 3;
constexpr std::uint8_t kSamplerVolume = 4;
constexpr int kTemps = 32;
constexpr int kInputs = 16;
constexpr int kOutputs = 12;
constexpr std::uint32_t kVertexSamplers = 4;
constexpr std::uint16_t kTexKill = 65;
constexpr std::uint16_t kSetp = 94;
constexpr std::uint16_t kBreakp = 96;
constexpr std::uint16_t kTexLdd = 93;
constexpr std::uint16_t kTexLdl = 95;

// Instructions that are one GLSL expression of their sources $0, $1, $2 (vec4 each).
struct Pattern {
    std::uint16_t opcode;
    // Must yield a vec4, since arithmetic() hands it to GlslRegisters::assign().
    const char* glsl;
};

// Scalar instructions read the w of their source and spread one result over four components.
// Comparisons return a bvec4, which the vec4 constructor turns into 1.0 and 0.0. The mix() entries
// with a boolean third argument select per component: $1 where the test holds, $2 elsewhere.
const Pattern kPatterns[] = {
    {1, "$0"},
    {2, "$0 + $1"},
    {3, "$0 - $1"},
    {4, "$0 * $1 + $2"},
    {5, "$0 * $1"},
    {6, "vec4(1.0 / $0.w)"},
    {7, "vec4(inversesqrt(abs($0.w)))"},
    {8, "vec4(dot($0.xyz, $1.xyz))"},
    {9, "vec4(dot($0, $1))"},
    {10, "min($0, $1)"},
    {11, "max($0, $1)"},
    {12, "vec4(lessThan($0, $1))"},
    {13, "vec4(greaterThanEqual($0, $1))"},
    {14, "vec4(exp2($0.w))"},
    {15, "vec4(log2(abs($0.w)))"},
    {16, "qm_lit($0)"},
    {17, "vec4(1.0, $0.y * $1.y, $0.z, $1.w)"},
    {18, "mix($2, $1, $0)"},
    {19, "fract($0)"},
    {32, "vec4(pow(abs($0.w), $1.w))"},
    {33, "vec4(cross($0.xyz, $1.xyz), 0.0)"},
    {34, "sign($0)"},
    {35, "abs($0)"},
    {36, "($0 * inversesqrt(dot($0.xyz, $0.xyz)))"},
    {37, "vec4(cos($0.w), sin($0.w), 0.0, 0.0)"},
    {46, "round($0)"},
    {78, "vec4(exp2($0.w))"},
    {79, "vec4(log2(abs($0.w)))"},
    {80, "mix($2, $1, greaterThan($0, vec4(0.5)))"},
    {88, "mix($2, $1, greaterThanEqual($0, vec4(0.0)))"},
    {90, "vec4(dot($0.xy, $1.xy) + $2.w)"},
    {91, "dFdx($0)"},
    {92, "dFdy($0)"},
};

// Matrix instructions: columns read from the vector, rows (consecutive registers) of the matrix.
struct MatrixShape {
    std::uint16_t opcode;
    std::uint32_t columns;
    std::uint32_t rows;
};

// For example {24, 3, 2} makes two dot products of three components each, which land in x and y.
const MatrixShape kMatrices[] = {{20, 4, 4}, {21, 4, 3}, {22, 3, 4}, {23, 3, 3}, {24, 3, 2}};

const char* const kComparisons[] = {"", ">", "==", ">=", "<", "!=", "<="};
// Indexed by the same control value as kComparisons. GLSL's relational operators take scalars
// only, so a comparison per component needs these functions.
const char* const kVectorComparisons[] = {"equal", "greaterThan", "equal", "greaterThanEqual", "lessThan", "notEqual",
                                          "lessThanEqual"};

// The specular term is 0 unless s.x is positive, and the exponent is held to -128..128. An input
// with x = 0.5, y = 0.5 and w = 2 gives (1, 0.5, 0.25, 1).
const char* kCommonHelpers = R"(vec4 qm_lit(vec4 s)
{
    float d = max(s.x, 0.0);
    float sp = s.x > 0.0 ? pow(max(s.y, 0.0), clamp(s.w, -128.0, 128.0)) : 0.0;
    return vec4(1.0, d, sp, 1.0);
}
)";

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// expanded again. `from` must not be empty, or the search would match for ever.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The u suffix makes the literal unsigned, as uvec4 and uintBitsToFloat expect. 1065353216 becomes
// 0x3F800000u, the bits of 1.0f.
std::string hexWord(std::uint32_t w)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08Xu", w);
    return buffer;
}

const char* samplerGlslType(std::uint8_t type)
{
    return type == kSamplerCube ? "samplerCube" : type == kSamplerVolume ? "sampler3D" : "sampler2D";
}

// Registers live at global scope, so subroutines share them with main; main sets them first.
std::string declareAll(const char* type, const char* prefix, int count)
{
    // With "vec4", "t" and 3 the result is "vec4 t0, t1, t2;".
    std::string s = type;
    for (int i = 0; i < count; ++i)
        s += std::string(i ? ", " : " ") + prefix + std::to_string(i);
    return s + ";\n";
}

std::string initAll(const char* prefix, int count, const std::string& value)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "    " + std::string(prefix) + std::to_string(i) + " = " + value + ";\n";
    return s;
}

std::string labelFunction(std::uint32_t label)
{
    return "qm_l" + std::to_string(label);
}

} // namespace

// The three out variables are the in variables of pixelInterface(). GLSL matches them between
// stages by name and type, so names and array sizes must change in both places together.
const char* ShaderTranslator::vertexInterface()
{
    return "uniform vec4 qm_posFixup;\nuniform vec4 qm_clipPlane[6];\nuniform int qm_clipEnable;\nout vec4 qm_tex[8];\nout vec4 qm_color[2];\n"
           "out float qm_fog;\n";
}

// p holds start, end and density in x, y and z. Mode 3 is linear: start 10, end 20 and depth 15
// give 0.5. Equal start and end would divide by zero, so that case becomes a step at the start.
// The linear result can leave 0..1; pixelEpilogue() clamps it.
const char* ShaderTranslator::fogFunction()
{
    return R"(float qm_fogFactor(int mode, float d, vec3 p)
{
    if (mode == 1)
        return exp(-d * p.z);
    if (mode == 2)
        return exp(-(d * p.z) * (d * p.z));
    if (mode == 3)
        return p.y != p.x ? (p.y - d) / (p.y - p.x) : (d < p.x ? 1.0 : 0.0);
    return 1.0;
}
)";
}

std::string ShaderTranslator::pixelInterface()
{
    return pixelInterface("uniform int qm_alphaFunc;\nuniform bool qm_fogEnable;\nuniform int qm_fogTableMode;\n"
                          "uniform bool qm_fogUseW;\n");
}

// The text passed in must declare qm_alphaFunc, qm_fogEnable, qm_fogTableMode and qm_fogUseW,
// because qm_alphaPass and pixelEpilogue() use these names. Alpha is rounded to whole steps of 255
// before the test, which makes == and != meaningful, so qm_alphaRef has to be on the 0..255 scale:
// an alpha of 0.5 compares as 128.
std::string ShaderTranslator::pixelInterface(const std::string& testAndFog)
{
    return R"(in vec4 qm_tex[8];
in vec4 qm_color[2];
in float qm_fog;
layout(location = 0) out vec4 qm_fragColor;
)" + testAndFog + R"(uniform float qm_alphaRef;
uniform vec3 qm_fogParams;
uniform vec3 qm_fogColor;
uniform vec4 qm_bumpEnv[8];
uniform vec2 qm_bumpLum[8];
bool qm_alphaPass(float alpha)
{
    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    switch (qm_alphaFunc) {
    case 1: return false;
    case 2: return a < qm_alphaRef;
    case 3: return a == qm_alphaRef;
    case 4: return a <= qm_alphaRef;
    case 5: return a > qm_alphaRef;
    case 6: return a != qm_alphaRef;
    case 7: return a >= qm_alphaRef;
    default: return true;
    }
}
)";
}

std::string ShaderTranslator::vertexEpilogue(const std::string& pos, const std::string& clipFrom)
{
    std::string clip;
    // Bit i of qm_clipEnable switches plane i. A disabled plane writes the constant 1.0, which is
    // positive and so clips nothing.
    for (int i = 0; i < 6; ++i)
        clip += "    gl_ClipDistance[" + std::to_string(i) + "] = (qm_clipEnable & " + std::to_string(1 << i) + ") != 0 ? dot(qm_clipPlane["
            + std::to_string(i) + "], " + clipFrom + ") : 1.0;\n";
    // The offset is multiplied by w so that it is a constant shift after the perspective divide,
    // and it is added after the y flip, so its sign belongs to the flipped axis. Depth goes from
    // 0..w to GL's -w..w: with w = 2, z = 0 becomes -2 and z = 2 stays 2.
    return clip + "    gl_Position = " + pos + ";\n"
           "    gl_Position.y = -gl_Position.y;\n"
           "    gl_Position.xy += qm_posFixup.xy * gl_Position.w;\n"
           "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n";
}

// Fog follows the pixel stage below model 3: a factor from the depth (table fog) or the
// interpolated vertex fog, mixing towards the fog colour.
std::string ShaderTranslator::pixelEpilogue(const std::string& color, bool fog)
{
    // The alpha test comes first and reads the shader's own alpha; fog changes only rgb. `color`
    // must name a variable, not an expression, since the fog code assigns to it.
    std::string s = "    if (!qm_alphaPass(" + color + ".a))\n        discard;\n";
    // gl_FragCoord.w holds 1/w, so its reciprocal gives back w. A factor of 1 leaves the colour as
    // it is and 0 gives pure fog colour.
    if (fog)
        s += "    if (qm_fogEnable) {\n"
             "        float depth = qm_fogUseW ? 1.0 / gl_FragCoord.w : gl_FragCoord.z;\n"
             "        float f = qm_fogTableMode != 0 ? qm_fogFactor(qm_fogTableMode, depth, qm_fogParams) : qm_fog;\n"
             "        " + color + ".rgb = mix(qm_fogColor, " + color + ".rgb, clamp(f, 0.0, 1.0));\n"
             "    }\n";
    return s + "    qm_fragColor = " + color + ";\n";
}

// Both callbacks capture this, so a copied or moved translator would still call into the object it
// came from.
ShaderTranslator::ShaderTranslator(const ShaderProgram& program)
    : program_(program),
      regs_(program.version),
      addressing_([this](std::uint32_t stage, const std::string& c) { return sample(stage, c, ""); },
                  [this](const ShaderParameter& p) { return regs_.registerName(p); })
{
}

// Each call works in a fresh translator, so no constants, labels or open blocks carry over from an
// earlier shader. `out` is assigned only when the whole translation succeeds.
bool ShaderTranslator::translate(std::span<const std::uint32_t> tokens, GlslShader& out, std::string& error)
{
    ShaderProgram program;
    if (!ShaderParser::parse(tokens, program, error))
        return false;
    if (error = ShaderStructure::check(program); !error.empty())
        return false;
    ShaderTranslator t(program);
    return t.run(out, error);
}

bool ShaderTranslator::run(GlslShader& out, std::string& error)
{
    shader_.pixel = pixel();
    // Samplers without a declaration stay 2D. The types must be settled before any instruction is
    // translated, because coordinates() picks the swizzle from them.
    shader_.samplerTypes.fill(kSampler2d);
    // Model 1 declares no samplers: the three-row matrix reads are of cube maps.
    for (const ShaderInstruction& ins : program_.instructions)
        if (const int stage = GlslTextureAddressing::cubeStage(ins); pixel() && stage >= 0 && stage < 16)
            shader_.samplerTypes[static_cast<std::size_t>(stage)] = kSamplerCube;
    // Constants are registered ahead of the translation so that a register name resolves to the
    // shader's own value wherever it is read, and labels so that registers() can declare each
    // subroutine before it is called.
    for (const ShaderInstruction& ins : program_.instructions) {
        if (!definition(ins))
            break;
        if (ins.opcode == 30 && !ins.sources.empty()) // label
            labels_.insert(ins.sources[0].number);
    }
    // error_ is looked at before each instruction as well as through the return value. A handler
    // that fails without a message, as flow() does on a surplus block end, is reported as an
    // unsupported instruction.
    for (const ShaderInstruction& ins : program_.instructions) {
        if (!error_.empty() || !instruction(ins)) {
            error = error_.empty() ? "unsupported instruction" : error_;
            return false;
        }
    }
    // loops_ counts open if blocks as well as loops, so a value other than 0 means that some block
    // was not closed.
    if (loops_ != 0) {
        error = "unbalanced flow control";
        return false;
    }
    // The registers are declared in exactly one place: here inside main when there are no labels,
    // otherwise at global scope by header().
    const std::string locals = labels_.empty() ? registers() : "";
    // mainPrologue() must come before prologue_: it zeroes the registers, and prologue_ then loads
    // the declared inputs and constants over them. The other way round, the model 3 pixel inputs
    // would be lost.
    shader_.source = header() + routines_ + "void main()\n{\n" + locals + mainPrologue() + prologue_ + body_ + epilogue() + "}\n";
    // Moves the result out, so a translator can run only once.
    out = std::move(shader_);
    return true;
}

std::string ShaderTranslator::header() const
{
    const char* p = pixel() ? "p" : "v";
    std::string s = "#version 330 core\n";
    s += std::string("uniform vec4 ") + p + "c[" + (pixel() ? "224" : "256") + "];\n";
    s += std::string("uniform ivec4 ") + p + "i[16];\nuniform bool " + p + "b[16];\n";
    // Vertex shaders get four samplers, the same limit that declaration() applies when it stores a
    // sampler type.
    const std::uint32_t samplers = pixel() ? 16 : kVertexSamplers;
    for (std::uint32_t i = 0; i < samplers; ++i)
        s += std::string("uniform ") + samplerGlslType(shader_.samplerTypes[i]) + " " + samplerName(i) + ";\n";
    if (pixel()) {
        s += pixelInterface();
    } else {
        s += vertexInterface();
        for (int i = 0; i < kInputs; ++i)
            s += "in vec4 v" + std::to_string(i) + ";\n";
    }
    s += kCommonHelpers;
    s += fogFunction();
    // Without subroutines the registers are main's locals, which compile faster.
    return labels_.empty() ? s : s + registers();
}

std::string ShaderTranslator::registers() const
{
    // globals_ has to be complete by now, which the definition pass in run() ensures.
    std::string s = declareAll("vec4", "r", kTemps);
    s += "int aL;\nbvec4 p0;\n" + globals_;
    if (pixel()) {
        s += declareAll("vec4", "t", 8) + "vec3 qm_pad;\n" + declareAll("vec4", "v", 10) + declareAll("vec4", "oC", 4);
        s += "vec4 oDepth, vPos, vFace;\n";
    } else {
        s += "ivec4 a0;\nvec4 oPos, oFog, oPts;\n" + declareAll("vec4", "o", kOutputs);
    }
    // The prototypes let main and the subroutines call one another in whatever order they are
    // written. They appear only at global scope, since the registers become locals of main just
    // when labels_ is empty.
    for (std::uint32_t label : labels_)
        s += "void " + labelFunction(label) + "();\n";
    return s;
}

// GLSL variables start undefined, and a masked write sets only some components, so each register
// gets a value before the body runs.
std::string ShaderTranslator::mainPrologue() const
{
    std::string s = initAll("r", kTemps, "vec4(0.0)");
    s += "    aL = 0;\n    p0 = bvec4(false);\n";
    if (pixel()) {
        // Texture registers start as the interpolated coordinates, so arithmetic can read them
        // without a preceding texture instruction.
        for (int i = 0; i < 8; ++i)
            s += "    t" + std::to_string(i) + " = qm_tex[" + std::to_string(i) + "];\n";
        s += "    qm_pad = vec3(0.0);\n" + initAll("v", 10, "vec4(0.0)") + initAll("oC", 4, "vec4(0.0)");
        // Starting from the rasterised depth means that a shader which writes depth on only some
        // paths keeps the normal value on the others.
        s += "    oDepth = vec4(gl_FragCoord.z);\n";
        // gl_FragCoord lies on pixel centres, so (10.5, 20.5) becomes (10, 20).
        s += "    vPos = vec4(gl_FragCoord.xy - 0.5, 0.0, 0.0);\n";
        s += "    vFace = vec4(gl_FrontFacing ? 1.0 : -1.0);\n";
    } else {
        s += "    a0 = ivec4(0);\n";
        s += "    oPos = vec4(0.0, 0.0, 0.0, 1.0);\n    oFog = vec4(0.0);\n    oPts = vec4(0.0);\n";
        s += initAll("o", kOutputs, "vec4(0.0)");
        // Outputs that the shader leaves unwritten still reach the pixel stage with a defined
        // value.
        s += "    for (int i = 0; i < 8; ++i)\n        qm_tex[i] = vec4(0.0);\n";
        s += "    qm_color[0] = vec4(1.0);\n    qm_color[1] = vec4(0.0);\n";
    }
    return s;
}

std::string ShaderTranslator::epilogue() const
{
    if (!pixel())
    {
        // Colour outputs below model 3 reach the pixel stage saturated, as the rasteriser clamps them.
        const char* saturate = program_.version.major < 3
            ? "    qm_color[0] = clamp(qm_color[0], 0.0, 1.0);\n    qm_color[1] = clamp(qm_color[1], 0.0, 1.0);\n"
            : "";
        // outputs_ goes first because for model 3 it copies the declared registers into oPos, oFog
        // and the varyings, which the lines after it read.
        return outputs_ + saturate + "    qm_fog = oFog.x;\n" + vertexEpilogue("oPos", "oPos");
    }
    std::string s;
    // gl_FragDepth is written only if some instruction produces depth. Writing it in each shader
    // would make GL give up early depth testing, while a shader that writes it at all must do so
    // on each path; a single assignment at the end meets both needs. A declaration of the register
    // does not count as a write.
    const bool writesDepth = std::any_of(program_.instructions.begin(), program_.instructions.end(), [](const auto& i) {
        const bool depthRead = i.opcode == 84 || i.opcode == 87; // texm3x2depth, texdepth
        return depthRead || (!i.destinations.empty() && i.opcode != opcode::Dcl && i.destinations[0].type == RegisterType::DepthOut);
    });
    if (writesDepth)
        s += "    gl_FragDepth = oDepth.x;\n";
    // Model 1 has no colour output register and leaves its result in r0.
    return s + pixelEpilogue(program_.version.major < 2 ? "r0" : "oC0", program_.version.major < 3);
}

// On failure it records the error and returns a harmless vec4, so callers can build their whole
// statement and test error_ once at the end. `offset` reaches the registers after the named one,
// as the matrix rows need.
std::string ShaderTranslator::src(const ShaderInstruction& ins, std::size_t i, std::uint32_t offset)
{
    if (i >= ins.sources.size()) {
        error_ = "missing source";
        return "vec4(0.0)";
    }
    std::string s = regs_.source(ins.sources[i], offset);
    if (s.empty()) {
        error_ = "unsupported source register";
        return "vec4(0.0)";
    }
    return s;
}

bool ShaderTranslator::definition(const ShaderInstruction& ins)
{
    if (ins.destinations.empty())
        return true;
    const ShaderParameter& d = ins.destinations[0];
    const std::string n = std::to_string(d.number);
    const auto& l = ins.literal;
    if (ins.opcode == opcode::Def) {
        globals_ += "vec4 cd" + n + ";\n";
        // Passing the raw bits keeps the value exact, where decimal text could round it or fail to
        // express infinities and NaNs.
        prologue_ += "    cd" + n + " = uintBitsToFloat(uvec4(" + hexWord(l[0]) + ", " + hexWord(l[1]) + ", " + hexWord(l[2])
            + ", " + hexWord(l[3]) + "));\n";
    } else if (ins.opcode == opcode::Defi) {
        // The words are printed as signed numbers: 0xFFFFFFFF becomes -1.
        std::string values;
        for (int i = 0; i < 4; ++i)
            values += (i ? ", " : "") + std::to_string(static_cast<std::int32_t>(l[static_cast<std::size_t>(i)]));
        globals_ += "ivec4 ci" + n + ";\n";
        prologue_ += "    ci" + n + " = ivec4(" + values + ");\n";
    } else if (ins.opcode == opcode::Defb) {
        globals_ += "bool cb" + n + ";\n";
        prologue_ += std::string("    cb") + n + " = " + (l[0] ? "true" : "false") + ";\n";
    } else {
        return true;
    }
    regs_.define(d.type, d.number);
    return true;
}

// The order of the tests matters. Predicated instructions are wrapped first and come back here
// without their predicate. Texture opcodes are split off by number, matrix instructions are caught
// before the pattern table, which has no entry for them, and what has no destination counts as
// flow control.
bool ShaderTranslator::instruction(const ShaderInstruction& ins)
{
    if (ins.predicate)
        return predicated(ins);
    switch (ins.opcode) {
    case opcode::Nop:
    case opcode::Comment:
    case opcode::Phase:
    case opcode::Def:
    case opcode::Defi:
    case opcode::Defb:
        return true;
    case opcode::Dcl:
        return declaration(ins);
    default:
        break;
    }
    // The exceptions are opcodes from 64 up that do not sample: most are found in kPatterns, setp
    // is handled by arithmetic() and breakp by flow().
    if (ins.opcode >= 64 && ins.opcode != 78 && ins.opcode != 79 && ins.opcode != 80 && ins.opcode != 88
        && (ins.opcode < 90 || ins.opcode > 92) && ins.opcode != kSetp && ins.opcode != kBreakp)
        return texture(ins);
    for (const MatrixShape& m : kMatrices)
        if (m.opcode == ins.opcode)
            return matrix(ins, m.columns, m.rows);
    if (ins.destinations.empty())
        return flow(ins);
    return arithmetic(ins);
}

// The instruction runs as if unpredicated; the components whose predicate is false get their
// old value back. texkill discards only for components the predicate selects.
bool ShaderTranslator::predicated(const ShaderInstruction& ins)
{
    ShaderInstruction plain = ins;
    // Without the reset, instruction() would send the copy straight back here without end.
    plain.predicate.reset();
    const std::string mask = regs_.predicateMask(*ins.predicate);
    if (ins.destinations.empty()) {
        error_ = "missing destination";
        return false;
    }
    const ShaderParameter& d = ins.destinations[0];
    const std::string name = regs_.registerName(d);
    if (name.empty()) {
        error_ = "unsupported destination register";
        return false;
    }
    if (ins.opcode == kTexKill) {
        // GLSL has no && for bvec4, so both sides become 0/1 vectors and are multiplied: a
        // component discards when it is negative and its predicate is true.
        emit("if (any(bvec4(vec4(lessThan(" + name + ", vec4(0.0))) * vec4(" + mask + "))))\n        discard;");
        return true;
    }
    const std::string keep = "qm_keep" + std::to_string(keeps_++);
    const std::string type = regs_.glslType(d);
    // The block opened here is closed by the last emit, so the kept copy is visible only around
    // this instruction. The counter gives each copy its own name.
    emit("{ " + type + " " + keep + " = " + name + ";");
    if (!instruction(plain))
        return false;
    // Old (1, 2, 3, 4), new (5, 6, 7, 8) and a mask of true, false, true, false give (5, 2, 7, 4).
    // The detour through vec4 lets integer and boolean registers use the same mix().
    emit(name + " = " + type + "(mix(vec4(" + keep + "), vec4(" + name + "), " + mask + ")); }");
    return error_.empty();
}

bool ShaderTranslator::setPredicate(const ShaderInstruction& ins)
{
    if (ins.destinations.empty()) {
        error_ = "missing destination";
        return false;
    }
    const char* compare = ins.control < std::size(kVectorComparisons) ? kVectorComparisons[ins.control] : "equal";
    ShaderParameter d = ins.destinations[0];
    // Shift and saturation are arithmetic on numbers and have no meaning for the boolean result,
    // so they are removed before assign() sees them.
    d.shift = 0;
    d.resultModifiers = 0;
    emit(regs_.assign(d, std::string(compare) + "(" + src(ins, 0) + ", " + src(ins, 1) + ")"));
    return error_.empty();
}

bool ShaderTranslator::arithmetic(const ShaderInstruction& ins)
{
    if (ins.opcode == kSetp)
        return setPredicate(ins);
    auto it = std::find_if(std::begin(kPatterns), std::end(kPatterns),
                           [&](const Pattern& p) { return p.opcode == ins.opcode; });
    if (it == std::end(kPatterns)) {
        const OpcodeInfo* info = findOpcode(ins.opcode, program_.version);
        error_ = std::string("unsupported instruction ") + (info ? info->name : "?");
        return false;
    }
    std::string value = it->glsl;
    // Model 1 expp and logp fill each component differently (exponent, fraction or mantissa,
    // the partial-precision result, 1); later models replicate one scalar.
    if (program_.version.major < 2 && !pixel() && ins.opcode == 78)
        value = "vec4(exp2(floor($0.w)), fract($0.w), exp2($0.w), 1.0)";
    // With w = 10 the logarithm is about 3.32, so the components are 3 (exponent), 10 / 8 = 1.25
    // (mantissa), 3.32 and 1.
    if (program_.version.major < 2 && !pixel() && ins.opcode == 79)
        value = "vec4(floor(log2(abs($0.w))), abs($0.w) * exp2(-floor(log2(abs($0.w)))), log2(abs($0.w)), 1.0)";
    // src() is asked only for placeholders that occur in the pattern, so an instruction with one
    // source is not reported for lacking a second.
    for (std::size_t i = 0; i < 3; ++i)
        if (value.find("$" + std::to_string(i)) != std::string::npos)
            value = replaceAll(value, "$" + std::to_string(i), src(ins, i));
    const ShaderParameter& d = ins.destinations[0];
    // Converting to an integer register would truncate towards zero; floor makes -1.5 select -2
    // instead of -1.
    if (d.type == RegisterType::Address && !pixel() && ins.opcode == opcode::Mov)
        value = "floor(" + value + ")";
    if (regs_.registerName(d).empty()) {
        error_ = "unsupported destination register";
        return false;
    }
    emit(regs_.assign(d, value));
    return error_.empty();
}

bool ShaderTranslator::matrix(const ShaderInstruction& ins, std::uint32_t columns, std::uint32_t rows)
{
    const std::string v = src(ins, 0);
    const char* part = columns == 4 ? "" : ".xyz";
    std::string value = "vec4(";
    for (std::uint32_t r = 0; r < 4; ++r) {
        value += r ? ", " : "";
        // The source text can be an expression with a modifier, so it is put in parentheses before
        // the swizzle. All rows are read within one assignment, which lets the destination be the
        // same register as the vector.
        value += r < rows ? "dot((" + v + ")" + part + ", (" + src(ins, 1, r) + ")" + part + ")" : "0.0";
    }
    if (ins.destinations.empty()) {
        error_ = "missing destination";
        return false;
    }
    ShaderParameter d = ins.destinations[0];
    // Components beyond the last row keep their old value: three rows give a mask of 7, so w is
    // not written and the padding 0.0 has no effect.
    d.writeMask = static_cast<std::uint8_t>(d.writeMask & ((1u << rows) - 1));
    emit(regs_.assign(d, value + ")"));
    return error_.empty();
}

// The stages use different prefixes because uniforms of one name are shared across a linked GL
// program, which would tie s0 of both stages together.
std::string ShaderTranslator::samplerName(std::uint32_t sampler) const
{
    return (pixel() ? "s" : "qm_vs") + std::to_string(sampler);
}

const char* ShaderTranslator::coordinates(std::uint32_t sampler) const
{
    const std::uint8_t type = sampler < shader_.samplerTypes.size() ? shader_.samplerTypes[sampler] : kSampler2d;
    return type == kSampler2d ? ".xy" : ".xyz";
}

// `extra` follows the coordinates as further arguments, such as ", bias". For a 2D sampler 0 in a
// pixel shader, "t0" gives texture(s0, (t0).xy).
std::string ShaderTranslator::sample(std::uint32_t sampler, const std::string& coords, const char* extra) const
{
    return "texture(" + samplerName(sampler) + ", (" + coords + ")" + coordinates(sampler) + extra + ")";
}

// texldl reads the level of detail from w; texldd takes the two gradients.
bool ShaderTranslator::explicitLevel(const ShaderInstruction& ins)
{
    const ShaderParameter& d = ins.destinations[0];
    const std::uint32_t sampler = ins.sources.size() > 1 ? ins.sources[1].number : 0;
    const std::string name = samplerName(sampler);
    const char* part = coordinates(sampler);
    const std::string c = "(" + src(ins, 0) + ")";
    if (ins.opcode == kTexLdl) {
        emit(regs_.assign(d, "textureLod(" + name + ", " + c + part + ", " + c + ".w)"));
    } else {
        // The gradients get the same swizzle as the coordinates, since textureGrad requires
        // matching dimensions.
        const std::string dx = "(" + src(ins, 2) + ")";
        const std::string dy = "(" + src(ins, 3) + ")";
        emit(regs_.assign(d, "textureGrad(" + name + ", " + c + part + ", " + dx + part + ", " + dy + part + ")"));
    }
    return error_.empty();
}

bool ShaderTranslator::texture(const ShaderInstruction& ins)
{
    // In vertex shaders only texldl passes, as it names its level of detail and needs no
    // screen-space derivatives.
    if (ins.destinations.empty() || (!pixel() && ins.opcode != kTexLdl)) {
        error_ = "a texture instruction of the pixel stage";
        return false;
    }
    if (ins.opcode == kTexLdl || ins.opcode == kTexLdd)
        return explicitLevel(ins);
    const ShaderParameter& d = ins.destinations[0];
    const std::string n = std::to_string(d.number);
    const bool model1 = program_.version.major < 2;
    const bool model14 = model1 && program_.version.minor == 4;
    switch (ins.opcode) {
    case 64: // texcoord / texcrd
        // Models 1.1 to 1.3 take the coordinate set of the destination's own number and clamp it
        // to 0..1; model 1.4 copies its source operand unclamped.
        emit(model14 ? regs_.assign(d, src(ins, 0)) : "t" + n + " = clamp(qm_tex[" + n + "], 0.0, 1.0);");
        return error_.empty();
    case 65: // texkill: xyz below model 2, all four components from model 2 on
        emit(model1 ? "if (any(lessThan((" + regs_.registerName(d) + ").xyz, vec3(0.0))))\n        discard;"
                    : "if (any(lessThan(" + regs_.registerName(d) + ", vec4(0.0))))\n        discard;");
        return true;
    case 66: { // tex / texld
        // Here the destination number selects register, sampler and coordinate set at once. In
        // model 1.4 it still selects the sampler, but the coordinates come from the source; from
        // model 2 on, the second source names the sampler.
        if (model1 && !model14) {
            emit("t" + n + " = " + sample(d.number, "qm_tex[" + n + "]", "") + ";");
            return true;
        }
        if (model14) {
            emit(regs_.assign(d, sample(d.number, src(ins, 0), "")));
            return error_.empty();
        }
        const std::uint32_t sampler = ins.sources.size() > 1 ? ins.sources[1].number : 0;
        const std::string c = src(ins, 0);
        // Control 1 projects, dividing by w: (2, 4, 0, 2) samples at (1, 2). Control 2 passes w as
        // the level-of-detail bias.
        if (ins.control == 1)
            emit(regs_.assign(d, sample(sampler, "(" + c + " / " + c + ".w)", "")));
        else
            emit(regs_.assign(d, sample(sampler, c, ins.control == 2 ? (", " + c + ".w").c_str() : "")));
        return error_.empty();
    }
    case 87: // texdepth: r5.x / r5.y, 1 where r5.y is 0
        emit("oDepth = vec4(r5.y == 0.0 ? 1.0 : clamp(r5.x / r5.y, 0.0, 1.0));");
        return true;
    case 89: { // bem: the first source moved by the second through the destination stage's matrix
        const std::string a = src(ins, 0);
        const std::string b = src(ins, 1);
        const std::string matrix = "qm_bumpEnv[" + n + "]";
        emit(regs_.assign(d, "vec4((" + a + ").xy + (" + b + ").x * " + matrix + ".xy + (" + b + ").y * " + matrix
                                 + ".zw, 0.0, 0.0)"));
        return error_.empty();
    }
    default:
        break;
    }
    // Model 1.4 is excluded, so those opcodes fall through to the error below. translate() writes
    // its message directly into error_.
    if (model1 && !model14 && GlslTextureAddressing::handles(ins.opcode)) {
        std::string lines;
        if (!addressing_.translate(ins, lines, error_))
            return false;
        emit(lines);
        return true;
    }
    const OpcodeInfo* info = findOpcode(ins.opcode, program_.version);
    error_ = std::string("unsupported instruction ") + (info ? info->name : "?");
    return false;
}

bool ShaderTranslator::flow(const ShaderInstruction& ins)
{
    // Comparisons look at the x component alone, so the sources are expected to be scalars or
    // replicated swizzles.
    const auto compare = [&](const char* tail) {
        const char* op = ins.control < std::size(kComparisons) ? kComparisons[ins.control] : "==";
        return "if ((" + src(ins, 0) + ").x " + op + " (" + src(ins, 1) + ").x)" + tail;
    };
    // Named after the nesting depth, so a nested loop never hides the counter of an outer one,
    // while loops that follow each other may reuse a name.
    const std::string counter = "qm_i" + std::to_string(loops_);
    switch (ins.opcode) {
    case 40: emit("if (" + src(ins, 0) + ") {"); ++loops_; break;
    case 41: emit(compare(" {")); ++loops_; break;
    case 42: emit("} else {"); break;
    // A loop opens two braces, a scope for the saved aL and the for statement, so its end closes
    // both and restores aL in between. loops_ was raised after the opening, hence the - 1 to reach
    // the same qm_s name.
    case 43: case 29: case 39: emit(ins.opcode == 29 ? "} aL = qm_s" + std::to_string(loops_ - 1) + "; }" : "}"); --loops_; break;
    case 44: emit("break;"); break;
    case kBreakp: emit("if (" + src(ins, 0) + ") break;"); break;
    case 25: emit(labelFunction(label(ins, 0)) + "();"); break;
    case 26: emit("if (" + src(ins, 1) + ") " + labelFunction(label(ins, 0)) + "();"); break;
    case 28: // ret ends main or the subroutine; nothing but declarations follows until a label
        // The finished routine is wrapped as a function and placed ahead of main, separate from
        // the body text.
        if (target_ == &routine_)
            routines_ += "void " + labelFunction(routineLabel_) + "()\n{\n" + routine_ + "}\n";
        target_ = nullptr;
        break;
    // From here the text is collected in routine_ until the matching ret.
    case 30:
        routine_.clear();
        routineLabel_ = label(ins, 0);
        target_ = &routine_;
        break;
    case 45: emit(compare(" break;")); break;
    case 38: { // rep and loop counts run 0..255, as the models define them, whatever the constant holds
        if (ins.sources.empty()) {
            error_ = "missing source";
            return false;
        }
        // The bare register name is used because the count must be an integer, while source()
        // builds a vec4 expression.
        const std::string i = regs_.registerName(ins.sources[0]);
        emit("for (int " + counter + " = 0; " + counter + " < clamp(" + i + ".x, 0, 255); ++" + counter + ") {");
        ++loops_;
        break;
    }
    case 27: {
        if (ins.sources.size() < 2) {
            error_ = "missing source";
            return false;
        }
        const std::string i = regs_.registerName(ins.sources[1]);
        // The constant holds count, start and step in x, y and z: (3, 10, 2) runs the body with aL
        // = 10, 12 and 14. The outer aL is saved first, so nested loops do not disturb it.
        emit("{ int qm_s" + std::to_string(loops_) + " = aL; aL = " + i + ".y;");
        emit("for (int " + counter + " = 0; " + counter + " < clamp(" + i + ".x, 0, 255); ++" + counter + ", aL += " + i + ".z) {");
        ++loops_;
        break;
    }
    default: {
        const OpcodeInfo* info = findOpcode(ins.opcode, program_.version);
        error_ = std::string("unsupported instruction ") + (info ? info->name : "?");
        return false;
    }
    }
    // A negative depth means a block end without an opening.
    return error_.empty() && loops_ >= 0;
}

std::uint32_t ShaderTranslator::label(const ShaderInstruction& ins, std::size_t i)
{
    if (i >= ins.sources.size()) {
        error_ = "missing source";
        return 0;
    }
    return ins.sources[i].number;
}

bool ShaderTranslator::declaration(const ShaderInstruction& ins)
{
    if (ins.destinations.empty())
        return true;
    const ShaderParameter& d = ins.destinations[0];
    // The usage sits in the low five bits and its index in bits 16 to 19: 0x00020005 is usage 5
    // with index 2. Sampler declarations keep their type in bits 27 to 30 instead and are dealt
    // with first.
    const auto usage = static_cast<DeclUsage>(ins.declaration & 0x1F);
    const auto index = static_cast<std::uint8_t>(ins.declaration >> kUsageIndexShift & 0xF);
    if (d.type == RegisterType::Sampler) {
        // Numbers beyond the stage's samplers are ignored, which also keeps the write inside the
        // array.
        if (d.number < (pixel() ? shader_.samplerTypes.size() : kVertexSamplers))
            shader_.samplerTypes[d.number] = static_cast<std::uint8_t>(ins.declaration >> kSamplerTypeShift & 0xF);
        return true;
    }
    const bool model3 = program_.version.major >= 3;
    std::string target;
    // Model 3 registers have no fixed meaning, so the declared usage decides which varying or
    // output one is tied to. An empty target afterwards means that the usage has no counterpart
    // here.
    if (model3 && (d.type == RegisterType::Input || d.type == RegisterType::Output)) {
        if (usage == DeclUsage::TexCoord && index < 8)
            target = "qm_tex[" + std::to_string(index) + "]";
        else if (usage == DeclUsage::Color && index < 2)
            target = "qm_color[" + std::to_string(index) + "]";
        else if (usage == DeclUsage::Position && d.type == RegisterType::Output)
            target = "oPos";
        else if (usage == DeclUsage::Fog)
            target = pixel() ? "vec4(qm_fog)" : "oFog";
        else if (usage == DeclUsage::PSize)
            target = "oPts";
    }
    if (!pixel() && d.type == RegisterType::Input) {
        // Vertex inputs are not tied to a varying; their number, usage and index are handed to the
        // caller with the shader.
        shader_.inputs.push_back({d.number, usage, index});
    } else if (model3 && (d.type == RegisterType::Input || d.type == RegisterType::Output)) {
        if (target.empty() || (pixel() && (target == "oPos" || target == "oPts"))) {
            error_ = "unsupported varying usage";
            return false;
        }
        const std::string reg = regs_.registerName(d);
        // Pixel inputs are copied in before the body runs and vertex outputs copied out after it,
        // so the body itself works on plain registers in both stages.
        if (pixel())
            prologue_ += "    " + reg + " = " + target + ";\n";
        else
            outputs_ += "    " + target + " = " + reg + ";\n";
    }
    return true;
}

} // namespace qm::gfx
