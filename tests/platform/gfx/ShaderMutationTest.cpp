/*
 * Feeds thousands of damaged shader streams to the translator, the constant table reader and the
 * disassembler. Each seed text is assembled once, tried unchanged and then in randomly edited
 * copies. What the translator accepts goes to a real OpenGL compiler, and what the disassembler
 * accepts goes back through the assembler. Refusal is a normal outcome for an edited stream but a
 * failure for a seed. One generator with a fixed start value runs through all seeds, so changing a
 * seed or the number of edits also changes the streams that follow.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShaderAssembler.h"
#include "platform/gfx/gl/GlContext.h"
#include "platform/gfx/gl/GlProgram.h"
#include "platform/gfx/gl/ShaderTranslator.h"
#include "platform/gfx/shader/ConstantTable.h"
#include "platform/gfx/shader/ShaderDisassembler.h"
#include "platform/gfx/shader/ShaderParser.h"

namespace qm::gfx::test {
namespace {

using Tokens = std::vector<std::uint32_t>;

// Together the seeds cover vertex and pixel shaders from model 1 to 3, with flow control,
// subroutines, predicates and a constant table. Each must translate, compile and disassemble as it
// stands, so registers are declared and blocks closed.
const char* const kSeeds[] = {
    "vs_1_1\ndcl_position v0\ndcl_color v1\nm4x4 oPos, v0, c0\nmov oD0, c4[a0.x]\nexpp r0, c1.x\nmov oT0.xy, v1\n",
    "ps_1_1\ntex t0\ntexcoord t1\nmad_sat r0, t0_bx2, v0, -c1\n+mov r0.w, t0_bias.z\ncnd_d2 r0, r0.w, t0, -t1_bx2\n",
    "ps_1_4\ntexld r0, t0\ntexcrd r1.xyz, t1\nbem r2.xy, r0, r1\nphase\ntexld r3, r2\nmul r0, r0, r3\n",
    "vs_2_0\n.creator \"qm\"\n.constant mWorld c4 float4x4 column_major\n.constant fTime c0 float\n"
    "dcl_position v0\ndcl_texcoord1 v2\nmova a0.x, c1.y\nmov r0, c10[a0.x]\nrep i0\nadd r0, r0, c1\nendrep\n"
    "loop aL, i1\nmov r1, c0[aL]\nendloop\nsincos r0.xy, r1.x, c2, c3\nnrm r0.xyz, v2\ndefi i0, 4, 0, -1, 0\n"
    "defb b1, true\ndef c20, 1, 0.5, -2, 1e+10\nif b0\nm4x4 oPos, v0, c4\nendif\nmov oT0.xy, r0.zwzw\n",
    "ps_2_0\ndcl t0.xy\ndcl v0\ndcl_2d s0\ndcl_cube s1\ntexld r0, t0, s0\ntexldp r1, t1, s1\ntexkill r0\n"
    "cmp r0, -r1, c0, c1\ndp2add r0.x, r1, r2, c0.x\nrcp r0.x, -r1_abs.w\nmad r0, r0, v0, c2\nmov oC0, r0\n",
    "ps_3_0\ndcl_texcoord v0.xy\ndcl_color1 v1\ndcl vFace\ndcl_2d s0\ndefi i0, 2, 0, 0, 0\nrep i0\nif_gt r0.x, c0.x\n"
    "break_ne r0.x, c0.y\nendif\nendrep\n"
    "setp_ge p0, r0, c0\n(p0.x) mov r1, r2\ntexldd r0, r1, s0, r2, r3\nmov oC0, v0\n",
    "vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_texcoord3 o3.xy\ntexldl r0, v0, s0\nmov o3.xy, v1\nmov o0, v0\n",
    "ps_3_0\ndcl_texcoord v0.xy\ndcl_2d s0\ndefb b0, true\nsetp_lt p0, v0, c0\ncallnz l1, b0\ncallnz l2, !p0.x\n"
    "texldd r1, v0, s0, c1, c2\n(p0.y) texkill r1\nmov oC0, r0\nret\nlabel l1\nadd r0, r0, c3\ncall l2\nret\n"
    "label l2\nmul r0, r0, c4\nret\n",
};

Tokens assemble(const std::string& text)
{
    Tokens tokens;
    std::string error;
    EXPECT_TRUE(ShaderAssembler::assemble(text, tokens, error)) << error << "\n" << text;
    return tokens;
}

// Makes one to three edits on a copy. Only the generator and remainders are used, since the
// standard fixes the output of mt19937 but not that of its distributions; a failure therefore
// repeats on other platforms.
Tokens mutate(const Tokens& seed, std::mt19937& random)
{
    Tokens t = seed;
    const int edits = 1 + static_cast<int>(random() % 3);
    // Erasing can empty a short stream, and the remainder by its size just below would then divide
    // by zero.
    for (int e = 0; e < edits && !t.empty(); ++e) {
        const std::size_t at = random() % t.size();
        switch (random() % 6) {
        // In order: flip one bit, replace the whole token, replace the low half where opcodes and
        // register numbers are, insert a copy of another token, erase one, and replace the top
        // byte by 0 to 15. The last aims at the instruction length: 0x02000001 can become
        // 0x05000001, which claims operands that belong to later instructions.
        case 0: t[at] ^= 1u << (random() % 32); break;
        case 1: t[at] = random(); break;
        case 2: t[at] = (t[at] & 0xFFFF0000u) | (random() & 0xFFFF); break;
        case 3: t.insert(t.begin() + static_cast<std::ptrdiff_t>(at), t[random() % t.size()]); break;
        case 4: t.erase(t.begin() + static_cast<std::ptrdiff_t>(at)); break;
        default: t[at] = (t[at] & 0x00FFFFFFu) | (random() % 16) << 24; break;
        }
    }
    return t;
}

// GLSL the translator writes compiles; the compiler's log when it does not.
std::string compileError(const GlslShader& glsl)
{
    std::string error;
    const std::uint32_t shader = GlProgram::compile(glsl.pixel, glsl.source, error);
    GlProgram::destroyShader(shader);
    // Zero means failure. The source goes with the log, so that the comparison with an empty
    // string prints both.
    return shader ? std::string() : error + "\n" + glsl.source;
}

// Every stream the parser accepts disassembles to text that assembles into the same tokens,
// and every one the translator accepts compiles; no stream makes the translator or the
// constant table throw or read out of bounds.
TEST(ShaderMutationTest, AcceptedStreamsRoundTripAndNoneBreaksTheReaders)
{
    std::string contextError;
    // Compiling needs a current context, so this one has to live until the last stream is done.
    // Without OpenGL the test fails; it is not skipped.
    const auto context = GlContext::create(nullptr, 16, 16, contextError);
    ASSERT_TRUE(context) << "no OpenGL context: " << contextError;
    std::mt19937 random(20261214);
    int accepted = 0;
    for (const char* seedText : kSeeds) {
        const Tokens seed = assemble(seedText);
        for (int i = 0; i < 3000; ++i) {
            // Index 0 is the seed itself, and the checks on `i` below demand success only of that
            // one.
            const Tokens tokens = i == 0 ? seed : mutate(seed, random);
            std::string text;
            std::string error;
            GlslShader glsl;
            const bool translated = ShaderTranslator::translate(tokens, glsl, error);
            EXPECT_TRUE(translated || i != 0) << "a seed does not translate: " << error << "\n" << seedText;
            if (translated) {
                ASSERT_EQ(compileError(glsl), "");
            }
            std::unique_ptr<ConstantTable> table;
            // The result is ignored on purpose: most edits spoil or miss the table, and what
            // counts is that reading it returns.
            getShaderConstantTable(tokens, table);
            if (!ShaderDisassembler::disassemble(tokens, text, error)) {
                EXPECT_NE(i, 0) << error;
                continue;
            }
            // Counts the streams the disassembler accepted, out of 24000 for the eight seeds.
            ++accepted;
            Tokens again;
            ASSERT_TRUE(ShaderAssembler::assemble(text, again, error)) << error << "\n" << text;
            // Tokens after the end token are not part of the shader.
            ASSERT_LE(again.size(), tokens.size());
            ASSERT_EQ(again, Tokens(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(again.size()))) << text;
        }
    }
    // Guards the test itself: if nearly everything were refused, the round trip above would pass
    // without having checked much.
    EXPECT_GT(accepted, 800);
}

} // namespace
} // namespace qm::gfx::test
