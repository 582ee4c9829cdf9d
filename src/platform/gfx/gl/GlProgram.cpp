/*
 * Compiles shaders, links a vertex and a pixel shader into a program and finds its uniforms. The
 * caller owns what compile() returns and frees it with destroyShader(), which may happen right
 * after link(). Names tie shaders to the rest: link() fixes inputs v0 to v15 to attribute
 * locations and samplers s0 to s15 and qm_vs0 to qm_vs3 to texture units. location() and element()
 * remember GL's answers, so they should be asked only after a successful link.
 */
#include "platform/gfx/gl/GlProgram.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>
#include <vector>

namespace qm::gfx {

namespace {

constexpr int kAttributes = 16;
constexpr int kSamplers = 16;
constexpr int kVertexSamplers = 4;
// GL answers -1 for a uniform that does not exist, so "not asked yet" needs another value.
constexpr int kUnknown = -2;

std::string shaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The length may be 0 when there is no log; the extra zeroed byte keeps the text terminated.
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return text.data();
}

std::string programLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return text.data();
}

} // namespace

GlProgram::~GlProgram()
{
    // Also frees a program whose link failed, since link() leaves it in place.
    if (program_)
        glDeleteProgram(program_);
}

std::uint32_t GlProgram::compile(bool pixel, const std::string& source, std::string& error)
{
    const GLuint shader = glCreateShader(pixel ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // `error` is written only on failure, and 0 is never a valid shader name.
    if (!ok) {
        error = shaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

void GlProgram::destroyShader(std::uint32_t shader)
{
    glDeleteShader(shader);
}

bool GlProgram::link(std::uint32_t vertexShader, std::uint32_t pixelShader, std::string& error)
{
    program_ = glCreateProgram();
    glAttachShader(program_, vertexShader);
    glAttachShader(program_, pixelShader);
    // Attribute bindings take effect at the next link, so they must come before it. Binding a name
    // that the shader lacks is no error.
    for (int i = 0; i < kAttributes; ++i)
        glBindAttribLocation(program_, static_cast<GLuint>(i), ("v" + std::to_string(i)).c_str());
    glLinkProgram(program_);
    // A shader deleted while attached would live on until its program goes.
    glDetachShader(program_, vertexShader);
    glDetachShader(program_, pixelShader);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = programLog(program_);
        return false;
    }
    // glUniform1i writes to the program in use, so this one becomes current and stays so
    // afterwards.
    glUseProgram(program_);
    for (int i = 0; i < kSamplers; ++i) {
        const int at = location("s" + std::to_string(i));
        if (at >= 0)
            glUniform1i(at, i);
    }
    // Vertex samplers read the units after the pixel stage's (DeviceState::samplerSlot).
    for (int i = 0; i < kVertexSamplers; ++i) {
        const int at = location("qm_vs" + std::to_string(i));
        if (at >= 0)
            glUniform1i(at, kSamplers + i);
    }
    return true;
}

void GlProgram::use() const
{
    glUseProgram(program_);
}

// A missing uniform is remembered as -1 as well, so GL is asked once per name.
int GlProgram::location(std::string_view name)
{
    auto it = locations_.find(name);
    if (it == locations_.end()) {
        std::string key(name);
        const int at = glGetUniformLocation(program_, key.c_str());
        it = locations_.emplace(std::move(key), at).first;
    }
    return it->second;
}

int GlProgram::element(std::string_view array, std::uint32_t index)
{
    auto it = arrays_.find(array);
    if (it == arrays_.end()) {
        // The active size of an array counts the elements up to the last one the program reads.
        const std::string first = std::string(array) + "[0]";
        const char* names[] = {first.c_str()};
        GLuint uniform = GL_INVALID_INDEX;
        glGetUniformIndices(program_, 1, names, &uniform);
        // Stays 0 when the program does not use the array, which makes the list empty and every
        // index answer -1.
        GLint size = 0;
        if (uniform != GL_INVALID_INDEX)
            glGetActiveUniformsiv(program_, 1, &uniform, GL_UNIFORM_SIZE, &size);
        it = arrays_.emplace(std::string(array), std::vector<int>(static_cast<std::size_t>(std::max(size, 0)), kUnknown))
                 .first;
    }
    std::vector<int>& elements = it->second;
    // With an active size of 8, index 8 and above return here without asking GL.
    if (index >= elements.size())
        return -1;
    int& at = elements[index];
    // Elements are looked up one at a time on first use, so a large array costs only what is
    // touched.
    if (at == kUnknown)
        at = glGetUniformLocation(program_, (it->first + "[" + std::to_string(index) + "]").c_str());
    return at;
}

} // namespace qm::gfx
