/*
 * Follows shaders between text, token stream and parsed program, and checks at which stage a bad
 * one is refused. The assembler turns text into tokens, and the disassembler, the parser with its
 * encoder, the constant table reader and the translator work from those tokens. Mistakes of
 * spelling stop in the assembler, bad tokens, registers and predicates in the parser, and bad
 * nesting, calls or constants in the structure check and the translator. A case meant for a later
 * stage therefore has to pass the earlier ones, which the tests check on the way. The tests share
 * the helpers and one table but no changing state.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShaderAssembler.h"
#include "platform/gfx/shader/ConstantTableData.h"
#include "platform/gfx/shader/ShaderDisassembler.h"
#include "platform/gfx/shader/ShaderEncoder.h"
#include "platform/gfx/gl/ShaderTranslator.h"
#include "platform/gfx/shader/ShaderParser.h"
#include "platform/gfx/shader/ShaderStructure.h"

namespace qm::gfx::test {
namespace {

using Tokens = std::vector<std::uint32_t>;

// Uses EXPECT because ASSERT needs a function returning void. After a failure the test goes on
// with whatever tokens were written, so later messages from the same case may only be consequences
// of the first one.
Tokens assemble(const std::string& text)
{
    Tokens tokens;
    std::string error;
    EXPECT_TRUE(ShaderAssembler::assemble(text, tokens, error)) << error;
    return tokens;
}

// The opposite direction to assemble(), with the same rule: a refused stream is recorded as a
// failure and the text left so far is returned.
std::string disassemble(const Tokens& tokens)
{
    std::string text;
    std::string error;
    EXPECT_TRUE(ShaderDisassembler::disassemble(tokens, text, error)) << error;
    return text;
}

// One instruction and the model it is assembled under. The line has no newline of its own, since
// the test adds them.
struct RoundTrip {
    const char* version;
    const char* line;
};

// The spelling has to be exactly what the disassembler prints, spaces and number format included,
// because the texts are compared as strings. Lines such as "rep i0" or "if b0" may stand without
// their closing instruction: the parser does not check nesting. Some operations appear under
// several models because their form differs, such as sincos, which has two extra constants in
// vs_2_0 and none in ps_3_0.
const RoundTrip kInstructions[] = {
    {"vs_1_1", "dcl_position v0"},
    {"vs_1_1", "m4x4 oPos, v0, c0"},
    {"vs_1_1", "mov oD0, c4[a0.x]"},
    {"vs_1_1", "mov a0.x, c1.x"},
    {"vs_1_1", "mad oFog, -r0.x, c2.y, c2.z"},
    {"vs_1_1", "def c10, 1, 0.5, -2, 1e+10"},
    {"vs_1_1", "expp r0, c1.x"},
    {"ps_1_1", "tex t0"},
    {"ps_1_1", "texcoord t1"},
    {"ps_1_1", "mad_sat r0, t0_bx2, v0, -c1"},
    {"ps_1_1", "mul_x2 r0.xyz, 1-t0, c0"},
    {"ps_1_1", "+mov r0.w, t0_bias.z"},
    {"ps_1_1", "cnd_d2 r0, r0.w, t0, -t1_bx2"},
    {"ps_1_4", "texld r0, t0"},
    {"ps_1_4", "texcrd r1.xyz, t1"},
    {"ps_1_4", "phase"},
    {"ps_1_4", "bem r2.xy, c0, r1"},
    {"vs_2_0", "dcl_texcoord1 v2"},
    {"vs_2_0", "mova a0.x, c1.y"},
    {"vs_2_0", "mov r0, c10[a0.x]"},
    {"vs_2_0", "rep i0"},
    {"vs_2_0", "loop aL, i1"},
    {"vs_2_0", "mov r1, c0[aL]"},
    {"vs_2_0", "sincos r0.xy, r1.x, c2, c3"},
    {"vs_2_0", "nrm r0.xyz, v1"},
    {"vs_2_0", "defi i0, 4, 0, -1, 0"},
    {"vs_2_0", "defb b1, true"},
    {"vs_2_0", "sgn r0, r1, r2, r3"},
    {"vs_2_0", "callnz l1, b0"},
    {"vs_2_0", "if b0"},
    {"vs_2_0", "mov oT0.xy, r0.zwzw"},
    {"ps_2_0", "dcl t0.xy"},
    {"ps_2_0", "dcl_2d s0"},
    {"ps_2_0", "dcl_cube s1"},
    {"ps_2_0", "texld r0, t0, s0"},
    {"ps_2_0", "texldp r1, t1, s1"},
    {"ps_2_0", "texldb_pp r1, t1, s1"},
    {"ps_2_0", "texkill r0"},
    {"ps_2_0", "cmp r0, -r1, c0, c1"},
    {"ps_2_0", "dp2add r0.x, r1, r2, c0.x"},
    {"ps_2_0", "mov_sat oDepth, r0.x"},
    {"ps_2_0", "rcp r0.x, -r1_abs.w"},
    {"ps_3_0", "dcl_texcoord v0.xy"},
    {"ps_3_0", "dcl_color1 v1"},
    {"ps_3_0", "dcl vFace"},
    {"ps_2_0", "dcl_centroid t0"},
    {"ps_3_0", "if_gt r0.x, c0.x"},
    {"ps_3_0", "break_ne r0.x, c0.y"},
    {"ps_3_0", "setp_ge p0, r0, c0"},
    {"ps_3_0", "(p0.x) mov r1, r2"},
    {"ps_3_0", "(!p0) add r1, r2, r3"},
    {"ps_3_0", "texldd r0, r1, s0, r2, r3"},
    {"ps_3_0", "breakp p0.x"},
    {"ps_3_0", "mov oC0, v0[aL]"},
    {"ps_3_0", "sincos r0.xy, r1.x"},
    {"vs_3_0", "dcl_position o0"},
    {"vs_3_0", "dcl_texcoord3 o3.xy"},
    {"vs_3_0", "texldl r0, v0, s0"},
    {"vs_3_0", "mov o3.xy, v1[aL]"},
};

TEST(ShaderCodeTest, AssemblyTokensDisassemblyRoundTrips)
{
    // Two loops are closed for each line: text to tokens to text, and tokens to program to tokens.
    // The first alone would miss an error that the assembler and the disassembler share with each
    // other but not with the parser and the encoder.
    for (const RoundTrip& c : kInstructions) {
        const std::string text = std::string(c.version) + "\n" + c.line + "\n";
        const Tokens tokens = assemble(text);
        EXPECT_EQ(disassemble(tokens), text);
        ShaderProgram program;
        std::string error;
        // ASSERT, so that an unparsed program never reaches the encoder; it also ends the test,
        // leaving the rest of the table unchecked.
        ASSERT_TRUE(ShaderParser::parse(tokens, program, error)) << c.line << ": " << error;
        EXPECT_EQ(ShaderEncoder::encode(program), tokens) << c.line;
    }
}

// A round trip still passes when both directions agree on a wrong layout, so these streams are
// written out by hand as fixed points.
TEST(ShaderCodeTest, TokensHaveTheFormatTheDeviceReads)
{
    struct Case {
        const char* text;
        Tokens tokens;
    };
    // From model 2 on, bits 24 to 27 of an instruction hold the number of tokens after it:
    // 0x02000001 is mov with two. Model 1 leaves them zero, as m4x4 shows with 0x00000014. A
    // relative operand adds a token: in mov r0, c2[a0.x] the source 0xA0E42002 has the relative
    // bit 0x2000 set and 0xB0000000 names a0.x, which makes the length 3. A register type is split
    // over two fields: in 0xA00F0800 the 2 of bits 28 to 30 and the 8 of bits 11 and 12 give 10, a
    // sampler.
    const Case cases[] = {
        {"vs_2_0\ndcl_position v0\n", {0xFFFE0200, 0x0200001F, 0x80000000, 0x900F0000, 0x0000FFFF}},
        {"ps_2_0\ndcl_2d s0\n", {0xFFFF0200, 0x0200001F, 0x90000000, 0xA00F0800, 0x0000FFFF}},
        {"vs_2_0\nmov oT0.xy, r0\n", {0xFFFE0200, 0x02000001, 0xE0030000, 0x80E40000, 0x0000FFFF}},
        {"vs_1_1\nm4x4 oPos, v0, c0\n", {0xFFFE0101, 0x00000014, 0xC00F0000, 0x90E40000, 0xA0E40000, 0x0000FFFF}},
        {"ps_2_0\ntexld r0, t0, s0\n", {0xFFFF0200, 0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40800, 0x0000FFFF}},
        {"vs_2_0\nmov r0, c2[a0.x]\n", {0xFFFE0200, 0x03000001, 0x800F0000, 0xA0E42002, 0xB0000000, 0x0000FFFF}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(assemble(c.text), c.tokens) << c.text;
}

TEST(ShaderCodeTest, ConstantTableTravelsAsACommentAndBack)
{
    // The directives stand before the instructions and in the order the table is expected to keep,
    // since the disassembled text must match this one exactly and the checks below index the
    // constants by position.
    const std::string text = "vs_2_0\n"
                             ".creator \"test\"\n"
                             ".constant mWorld c4 float4x4 column_major\n"
                             ".constant mBones c10 float4x3[20] row_major count 58\n"
                             ".constant fTime c0 float\n"
                             ".constant vFlags i0 int4\n"
                             ".constant sDiffuseMap s0 sampler2D\n"
                             "m4x4 oPos, v0, c4\n";
    const Tokens tokens = assemble(text);
    EXPECT_EQ(disassemble(tokens), text);
    ConstantTableData table;
    // ASSERT here and on the size, because the lines below index up to constants[4].
    ASSERT_TRUE(ConstantTableData::find(tokens, table));
    ASSERT_EQ(table.constants.size(), 5u);
    EXPECT_EQ(table.target, "vs_2_0");
    // The same value as the version token that opens a vs_2_0 stream.
    EXPECT_EQ(table.version, 0xFFFE0200u);
    // Second in the text, so index 1: float4x3 is 4 rows by 3 columns, and row_major makes the
    // class MatrixRows.
    const ConstantInfo& bones = table.constants[1];
    EXPECT_EQ(bones.parameterClass, ParameterClass::MatrixRows);
    EXPECT_EQ(bones.rows, 4u);
    EXPECT_EQ(bones.columns, 3u);
    EXPECT_EQ(bones.elements, 20u);
    // 58 is no whole multiple of the 20 elements, so it can only come back if the count is stored
    // by itself and not worked out from the shape.
    EXPECT_EQ(bones.registerCount, 58u);
    EXPECT_EQ(table.constants[4].registerSet, RegisterSet::Sampler);
}

TEST(ShaderCodeTest, MalformedStreamsAreRefused)
{
    // The first eight, in order: nothing at all, an unknown version, no end token, a comment
    // claiming five tokens where two are left, an unknown opcode, a mov whose length of 3 swallows
    // the end token, a source without the high bit that marks an operand, and an m4x4 cut off
    // before its second source. The last is model 1, where no length field gives the shortage
    // away.
    const Tokens cases[] = {
        {},
        {0x12345678, 0x0000FFFF},
        {0xFFFE0200},
        {0xFFFE0200, 0x0005FFFE, 1, 0x0000FFFF},
        {0xFFFE0200, 0x00000077, 0x0000FFFF},
        {0xFFFE0200, 0x03000001, 0x800F0000, 0x80E40000, 0x0000FFFF},
        {0xFFFE0200, 0x02000001, 0x800F0000, 0x0F000000, 0x0000FFFF},
        {0xFFFE0101, 0x00000014, 0xC00F0000, 0x90E40000},
        // Counts and operands past what the opcode and the model allow, which the translator
        // and the disassembler cannot take: mad with one source, dcl_unknown, r40, oRast3,
        // a write mask of nothing, a reserved bit in a comment, a comparison on mov.
        {0xFFFF0200, 0x02000004, 0x800F0000, 0x80E40000, 0x0000FFFF},
        {0xFFFE0200, 0x0200001F, 0x8000000E, 0x900F0000, 0x0000FFFF},
        {0xFFFE0200, 0x02000001, 0x800F0028, 0x80E40000, 0x0000FFFF},
        {0xFFFE0200, 0x02000001, 0xC00F0003, 0x80E40000, 0x0000FFFF},
        {0xFFFE0200, 0x02000001, 0x80000000, 0x80E40000, 0x0000FFFF},
        {0xFFFE0200, 0x8001FFFE, 0, 0x0000FFFF},
        {0xFFFE0200, 0x02030001, 0x800F0000, 0x80E40000, 0x0000FFFF},
    };
    for (const Tokens& tokens : cases) {
        ShaderProgram program;
        std::string error;
        EXPECT_FALSE(ShaderParser::parse(tokens, program, error));
        // A refusal has to say why, so an empty message fails as well.
        EXPECT_FALSE(error.empty());
    }
    ConstantTableData table;
    // The comment length is 3, which leaves two tokens, or 8 bytes, after the four-cc, while the
    // first of them already holds 28. The reader has to measure against the comment and not
    // against the numbers inside it.
    const Tokens brokenTable = {0xFFFE0200, 0x0003FFFE, ConstantTableData::kFourCC, 28, 0x7FFF, 0x0000FFFF};
    EXPECT_FALSE(ConstantTableData::find(brokenTable, table));
}

// Registers an operand may not name in its model: the assembler writes them, the parser
// refuses them (the GLSL they would make does not compile, or reads what the model lacks).
TEST(ShaderCodeTest, RegistersAnOperandMayNotNameAreRefused)
{
    // Where a register needs a declaration to be usable, the text declares it, so that the refusal
    // comes from the operand under test. The bounds are tried just past the edge: m4x4 from c254
    // would read c254 to c257, beyond c255, and c32 is the first constant ps_2_0 lacks.
    const char* const refused[] = {
        "vs_2_0\nmov c0, r0\n",                                   // a constant written
        "vs_2_0\nmov v0, r0\n",                                   // an input written
        "ps_2_0\nmov t0, r0\n",                                   // a texture coordinate written
        "ps_2_0\ndcl_2d s0\ntexkill s0\n",                       // a sampler to texkill
        "ps_2_0\ndcl_2d s0\nmov r0, s0\n",                       // a sampler read as a value
        "ps_1_4\ntexld r0, c0\n",                                 // a constant as coordinates
        "ps_1_4\nadd r0, t0, c0\n",                               // ps_1_4 reads t only to sample
        "ps_2_0\ndef c0, 1, 1, 1, 1\ndef c0, 0, 0, 0, 0\n",     // one constant defined twice
        "vs_2_0\nloop aL, oT0\nendloop\n",                       // an output as the loop count
        "vs_2_0\nloop aL, c0\nendloop\n",                        // a float constant as the count
        "vs_2_0\nrep b0\nendrep\n",
        "vs_2_0\nif c0\nendif\n",
        "vs_2_0\nmov r0, oPos\n",                                 // outputs are written only
        "vs_1_1\nm4x4 oPos, v0, c254\n",                          // matrix rows past the file
        "vs_1_1\nm3x3 r0.w, v0, c0\n",                            // a component the matrix lacks
        "vs_3_0\ndsx r0, r1\n",                                   // derivatives are of pixels
        "ps_2_0\nlit r0, r1\n",                                   // lighting is of vertices
        "ps_1_1\nmov r2, c0\n",                                   // ps_1_1 has r0 and r1
        "ps_2_0\nmov r0, c32\n",                                  // ps_2_0 has c0..c31
        "ps_2_0\nmov oC0, v2\n",                                  // and two colour inputs
    };
    for (const char* text : refused) {
        ShaderProgram program;
        std::string error;
        // assemble() carries its own expectation, so a text that the assembler itself turned down
        // would fail here too and not pass as a refusal by the parser.
        EXPECT_FALSE(ShaderParser::parse(assemble(text), program, error)) << text;
    }
    // Relative addressing exists only from model 2 on (and of constants, inputs and outputs).
    Tokens relative = assemble("ps_1_4\ntexcrd r0.xyz, t0\n");
    // Set by hand in the token: index 0 is the version, 1 the instruction, 2 the destination
    // r0.xyz and 3 the source t0.
    relative[3] |= token::Relative;
    ShaderProgram program;
    std::string error;
    EXPECT_FALSE(ShaderParser::parse(relative, program, error));
}

// Blocks must close in order and break only inside loops; the parser reads single lines, so
// the translator and the recording device check whole programs.
TEST(ShaderCodeTest, FlowControlMustNestInWholePrograms)
{
    // Limits are tried one step beyond what is allowed: five nested rep blocks, and a chain of
    // five calls from main through l0 to l4. In the case with loop and call, the subroutine uses
    // the aL of its caller's loop, which is refused because the label's own body has no loop
    // around it.
    const char* const refused[] = {
        "vs_2_0\nrep i0\nendloop\n",
        "vs_2_0\nloop aL, i0\nendrep\n",
        "vs_2_0\nelse\n",
        "vs_2_0\nif b0\nelse\nelse\nendif\n",
        "vs_2_0\nbreak\n",
        "vs_2_0\nif b0\n",
        "vs_2_0\nmov r0, c0[aL]\n",
        "vs_2_0\nrep i0\nrep i0\nrep i0\nrep i0\nrep i0\nendrep\nendrep\nendrep\nendrep\nendrep\n",
        // Subroutines follow main's ret, end with ret, are defined once, called only when
        // defined, never recursively and at most four deep.
        "vs_2_0\nlabel l0\nret\n",
        "vs_2_0\nif b0\nret\nendif\n",
        "vs_2_0\ncall l1\nret\nlabel l0\nret\n",
        "vs_2_0\nret\nlabel l0\nret\nlabel l0\nret\n",
        "vs_2_0\nret\nmov r0, c0\n",
        "vs_2_0\ncall l0\nret\nlabel l0\nmov r0, c0\n",
        "vs_2_0\ncall l0\nret\nlabel l0\ncall l1\nret\nlabel l1\ncall l0\nret\n",
        "vs_2_0\ncall l0\nret\nlabel l0\ncall l1\nret\nlabel l1\ncall l2\nret\nlabel l2\ncall l3\nret\nlabel l3\n"
        "call l4\nret\nlabel l4\nret\n",
        "vs_2_0\nloop aL, i0\ncall l0\nendloop\nret\nlabel l0\nmov r0, c0[aL]\nret\n",
        // Each float of a definition in turn a NaN or an infinity.
        "ps_2_0\ndef c0, 0x7fc00000, 0, 0, 0\n",
        "ps_2_0\ndef c0, 0, inf, 0, 0\n",
        "vs_2_0\ndef c3, 0, 0, -inf, 0\n",
        "vs_2_0\ndef c3, 0, 0, 0, 0xff800001\n",
    };
    for (const char* text : refused) {
        ShaderProgram program;
        std::string error;
        // Parsing has to succeed first; otherwise the structure check would get an incomplete
        // program and its complaint would prove nothing.
        ASSERT_TRUE(ShaderParser::parse(assemble(text), program, error)) << text << error;
        // check() returns its complaint as text, and an empty string means the program is well
        // formed.
        EXPECT_NE(ShaderStructure::check(program), "") << text;
        GlslShader glsl;
        // The translator starts again from the tokens, so this shows that it applies the structure
        // rules itself and does not rely on its caller having done so.
        EXPECT_FALSE(ShaderTranslator::translate(assemble(text), glsl, error)) << text;
    }
    // The counterparts just inside the limits: break within an if that is inside a loop, a call
    // chain exactly four deep, and a subroutine that is defined but not called.
    const char* const accepted[] = {
        "vs_2_0\nloop aL, i0\nif b0\nbreak\nelse\nmov r0, c0[aL]\nendif\nendloop\n",
        "vs_2_0\ncall l0\nret\nlabel l0\ncall l1\nret\nlabel l1\ncall l2\nret\nlabel l2\ncall l3\nret\nlabel l3\nret\n",
        "vs_2_0\nret\nlabel l7\nret\n",
    };
    for (const char* text : accepted) {
        ShaderProgram program;
        std::string error;
        ASSERT_TRUE(ShaderParser::parse(assemble(text), program, error)) << text << error;
        EXPECT_EQ(ShaderStructure::check(program), "") << text;
    }
}

// Flow control, declarations and definitions take no predicate; breakp and callnz read it.
TEST(ShaderCodeTest, OnlyInstructionsThatWriteOrKillArePredicated)
{
    // The blocks and labels are complete, so the predicate is the only thing wrong in the first
    // three. The last has no predicated instruction: there it is setp_gt that ps_2_0 does not
    // offer.
    const char* const refused[] = {
        "vs_2_x\n(p0) rep i0\nendrep\n",
        "vs_2_x\nrep i0\n(p0) break\nendrep\n",
        "vs_2_x\n(p0) call l0\nret\nlabel l0\nret\n",
        "ps_2_0\nsetp_gt p0, r0, c0\n",
    };
    for (const char* text : refused) {
        ShaderProgram program;
        std::string error;
        EXPECT_FALSE(ShaderParser::parse(assemble(text), program, error)) << text;
    }
    ShaderProgram program;
    std::string error;
    // The allowed side in one program: a predicate with negation and a component on texkill, which
    // writes no register, and a plain one on mov.
    EXPECT_TRUE(ShaderParser::parse(assemble("ps_3_0\nsetp_gt p0, r0, c0\n(!p0.x) texkill r0\n(p0) mov oC0, c0\n"), program, error))
        << error;
}

TEST(ShaderCodeTest, AssemblerReportsTheLineOfAMistake)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"mov r0, r1\n", "line 1: expected a shader version"},
        {"vs_2_0\n\nfoo r0, r1\n", "line 3: unknown instruction 'foo'"},
        {"vs_2_0\nmov r0\n", "line 2: 'mov' takes 2 parameters"},
        {"vs_2_0\nmov r0.xx, r1\n", "line 2: bad write mask"},
        {"vs_2_0\nmov r0, q1\n", "line 2: unknown register 'q1'"},
        {"ps_2_0\n.constant s c0 sampler2D\n", "line 2: bad constant type"},
        {"vs_2_0\ndef c0, 1, 2, x, 4\n", "line 2: bad value 'x'"},
    };
    for (const Case& c : cases) {
        Tokens tokens;
        std::string error;
        EXPECT_FALSE(ShaderAssembler::assemble(c.text, tokens, error));
        // rfind with position 0 can only match at the start, so this is a prefix test: the
        // assembler may add detail after the expected words, but not before them.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

} // namespace
} // namespace qm::gfx::test
