/*
 * Owns the GL objects shared by the device and its resources, and caches programs by their pair of
 * stage keys. program() links a pair on first use, and forgetShader() removes the pairs of a stage
 * that is going away. Two indexes, ordered by vertex and by pixel key, must change together.
 */
#include "platform/gfx/gl/GlCore.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

namespace qm::gfx {

GlCore::GlCore(std::unique_ptr<GlContext> context) : context_(std::move(context))
{
    // The queries and object creation below act on the current context.
    context_->makeCurrent();
    s3tc_ = context_->hasExtension("GL_EXT_texture_compression_s3tc");
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Versions 4.4 and 5.0 pass by number; 3.3 needs one of the extensions.
    mirrorClamp_ = major > 4 || (major == 4 && minor >= 4)
        || context_->hasExtension("GL_ARB_texture_mirror_clamp_to_edge")
        || context_->hasExtension("GL_EXT_texture_mirror_clamp") || context_->hasExtension("GL_ATI_texture_mirror_once");
    GLuint names[2] = {};
    glGenFramebuffers(2, names);
    drawFramebuffer_ = names[0];
    readFramebuffer_ = names[1];
    glGenVertexArrays(1, &vertexArray_);
    // A core profile draws only with a vertex array bound.
    glBindVertexArray(vertexArray_);
    // Rows are tightly packed: three 2-byte pixels take 6 bytes, where GL's default alignment of 4
    // would expect 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

GlCore::~GlCore()
{
    context_->makeCurrent();
    // Programs are deleted here, while the context still exists.
    programs_.clear();
    byPixel_.clear();
    glDeleteVertexArrays(1, &vertexArray_);
    const GLuint names[2] = {drawFramebuffer_, readFramebuffer_};
    glDeleteFramebuffers(2, names);
}

GlProgram* GlCore::program(std::uint64_t vertexKey, std::uint32_t vertexShader, std::uint64_t pixelKey,
                           std::uint32_t pixelShader, std::string& error)
{
    const auto key = std::make_pair(vertexKey, pixelKey);
    auto it = programs_.find(key);
    if (it != programs_.end())
        return it->second.get();
    auto program = std::make_unique<GlProgram>();
    // A failed link is not stored, so the next request for the pair links again.
    if (!program->link(vertexShader, pixelShader, error))
        return nullptr;
    byPixel_.emplace(pixelKey, vertexKey);
    return programs_.emplace(key, std::move(program)).first->second.get();
}

// Both indexes give the programs of the stage directly: a device holds thousands of programs
// and frees its shaders one by one.
void GlCore::forgetShader(std::uint64_t key)
{
    constexpr std::uint64_t kLast = ~std::uint64_t{0};
    // Keys sort by vertex first, so {key, 0} starts the run of this vertex stage. For key 7 with
    // programs (7, 9) and (7, 12), the entries (9, 7) and (12, 7) leave byPixel_ alongside.
    const auto asVertex = programs_.lower_bound({key, 0});
    for (auto it = asVertex; it != programs_.end() && it->first.first == key;) {
        byPixel_.erase({it->first.second, key});
        it = programs_.erase(it);
    }
    const auto asPixel = byPixel_.lower_bound({key, 0});
    // With kLast as the second half, the range covers the pixel key's whole run. It is erased
    // after the loop, which still reads it.
    const auto pixelEnd = byPixel_.upper_bound({key, kLast});
    for (auto it = asPixel; it != pixelEnd; ++it)
        programs_.erase({it->second, key});
    byPixel_.erase(asPixel, pixelEnd);
}

} // namespace qm::gfx
