// Shader code: the bytes as tokens through the parser, the disassembler (and its text
// through the assembler again), the constant table and its setters, the GLSL translator
// and shader creation on the recording device. What the translator accepts must compile in
// an offscreen OpenGL context: a refusal there is a finding, as is a machine without a context.
#include "FuzzSupport.h"
#include "RecordingGfx.h"
#include "ShaderAssembler.h"
#include "platform/gfx/gl/GlContext.h"
#include "platform/gfx/gl/GlProgram.h"
#include "platform/gfx/gl/ShaderTranslator.h"
#include "platform/gfx/PixelShader.h"
#include "platform/gfx/VertexShader.h"
#include "platform/gfx/shader/ConstantTable.h"
#include "platform/gfx/shader/ShaderDisassembler.h"
#include "platform/gfx/shader/ShaderParser.h"
#include "platform/gfx/shader/ShaderProgram.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm::gfx;

// The disassembler promises text that assembles again. QM_FUZZ_SHADER_ROUND_TRIP=0 leaves
// the check out, to look past its findings for others.
void roundTrip(const ShaderProgram& program)
{
    static const bool check = [] {
        const char* value = std::getenv("QM_FUZZ_SHADER_ROUND_TRIP");
        return !value || std::string(value) != "0";
    }();
    const std::string text = ShaderDisassembler::disassemble(program);
    std::vector<std::uint32_t> again;
    std::string error;
    ShaderProgram reparsed;
    if (!ShaderAssembler::assemble(text, again, error) || !ShaderParser::parse(again, reparsed, error)) {
        if (!check)
            return;
        std::fprintf(stderr, "the disassembly does not assemble: %s\n%s", error.c_str(), text.c_str());
        std::abort();
    }
    ShaderDisassembler::disassemble(reparsed);
}

void constants(std::span<const std::uint32_t> code, Device& device)
{
    std::unique_ptr<ConstantTable> table;
    if (getShaderConstantTable(code, table) != Result::Ok || !table)
        return;
    ConstantTableDesc desc;
    table->getDesc(desc);
    static const std::vector<float> values(4 * 256, 0.5f);
    static const std::vector<Matrix> matrices(64, Matrix::identity());
    for (std::uint32_t i = 0; i < desc.constants && i < 64; ++i) {
        const ConstantHandle handle = table->getConstant(ConstantHandle{}, i);
        ConstantDesc c;
        if (table->getConstantDesc(handle, c) != Result::Ok)
            continue;
        table->getConstantByName(ConstantHandle{}, c.name);
        table->getConstant(handle, 0);
        table->setFloat(device, handle, 1.0f);
        table->setFloatArray(device, handle, values.data(), 256);
        table->setVectorArray(device, handle, values.data(), 256);
        table->setMatrix(device, handle, matrices[0]);
        table->setMatrixTranspose(device, handle, matrices[0]);
        table->setMatrixArray(device, handle, matrices.data(), 64);
    }
}

std::unique_ptr<GlContext>& context()
{
    static std::unique_ptr<GlContext> made;
    return made;
}

void compiles(const GlslShader& glsl)
{
    std::string error;
    const std::uint32_t shader = GlProgram::compile(glsl.pixel, glsl.source, error);
    if (!shader) {
        std::fprintf(stderr, "the translated shader does not compile: %s\n%s", error.c_str(), glsl.source.c_str());
        std::abort();
    }
    GlProgram::destroyShader(shader);
}

} // namespace

// The context is made once, before the inputs run.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string error;
    context() = GlContext::create(nullptr, 64, 64, error);
    if (!context()) {
        std::fprintf(stderr, "no OpenGL context for the shader harness: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 18)
        return 0;
    const std::vector<std::uint32_t> code = qm::fuzz::tokens(data, size);
    auto& gfx = qm::fuzz::RecordingGfx::get();
    gfx.clearTranscript();

    ShaderProgram program;
    std::string error;
    if (ShaderParser::parse(code, program, error))
        roundTrip(program);
    std::string text;
    ShaderDisassembler::disassemble(code, text, error);
    constants(code, gfx.device());
    GlslShader glsl;
    if (ShaderTranslator::translate(code, glsl, error))
        compiles(glsl);
    Ref<VertexShader> vertex;
    gfx.device().createVertexShader(code, vertex);
    Ref<PixelShader> pixel;
    gfx.device().createPixelShader(code, pixel);
    return 0;
}
