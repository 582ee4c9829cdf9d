/*
 * Copies device state into the uniforms of the program about to draw, looking each one up by name.
 * The glUniform calls write to whichever program is in use, so `program` must be current before
 * any of these methods runs. Most values are sent again on each call; shader constants are the
 * exception, since the program remembers which changes it has already received. A uniform the
 * program lacks has location -1, which GL ignores, so most sends need no check, and the checks
 * that do exist save the work of gathering values.
 */
#include "platform/gfx/gl/GlDrawUniforms.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

namespace qm::gfx {

namespace {

std::uint32_t rs(const DeviceState& s, RenderState state)
{
    std::uint32_t v = 0;
    s.getRenderState(state, v);
    return v;
}

// Float-valued states are stored as their bit pattern in an integer, so the bits are reinterpreted
// and not converted: 0x3F800000 reads as 1.0.
float rsFloat(const DeviceState& s, RenderState state)
{
    return std::bit_cast<float>(rs(s, state));
}

// Turns a packed colour with alpha in the top byte into r, g, b, a from 0 to 1: 0x80FF0000 becomes
// (1, 0, 0, 0.502).
std::array<float, 4> unpack(std::uint32_t c)
{
    return {(c >> 16 & 0xFF) / 255.0f, (c >> 8 & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}

Matrix transform(const DeviceState& s, TransformSlot slot)
{
    Matrix m;
    s.getTransform(slot, m);
    return m;
}

// A point (w 1) or direction (w 0) as a row vector times `m`.
Vector3 apply(const Vector3& v, float w, const Matrix& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + w * m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + w * m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + w * m.m[3][2]};
}

// Sends the registers of one bank changed after `sent`, a run of neighbours at a time.
template <typename T, typename Send>
void sendChanged(const ConstantBank<T>& bank, std::uint64_t& sent, Send send)
{
    // `sent` is the bank's serial at the last send, so an equal serial means nothing was written
    // since and the scan can be skipped.
    if (bank.serial() == sent)
        return;
    const std::uint32_t n = bank.registers();
    for (std::uint32_t r = 0; r < n;) {
        if (bank.changedAt(r) <= sent) {
            ++r;
            continue;
        }
        // Extends the run over neighbours that also changed. With registers 3, 4, 5 and 9 changed,
        // `send` is called with (3, 3) and then (9, 1).
        std::uint32_t end = r + 1;
        while (end < n && bank.changedAt(end) > sent)
            ++end;
        send(r, end - r, bank.data() + std::size_t{r} * bank.width());
        r = end;
    }
    // Moved on only after the whole scan, because each register above was compared with the old
    // mark. Registers the program does not read count as sent too.
    sent = bank.serial();
}

int element(GlProgram& program, const std::string& array, std::uint32_t r)
{
    return program.element(array, r);
}

// Sends the float, integer and boolean banks of one shader stage. `prefix` picks the stage's
// arrays, so "v" gives vc, vi and vb, and `sent` holds one mark per bank in that same order.
void sendBank(GlProgram& program, const ShaderConstants& c, const std::string& prefix, std::uint64_t (&sent)[3])
{
    // A run is sent element by element from where the program's array stops being read.
    const auto send = [&](const std::string& array, std::uint32_t width, auto upload) {
        // The returned lambda outlives this call's parameters, so `array`, `width` and `upload`
        // are captured by copy; only `program` is held by reference.
        return [&, array, width, upload](std::uint32_t r, std::uint32_t n, const auto* v) {
            for (std::uint32_t k = 0; k < n; ++k) {
                // A negative location means the program does not read this element; later ones are
                // still tried. For three registers at locations 20, 21 and -1, one upload of two
                // goes to 20 and the third is skipped.
                const int at = element(program, array, r + k);
                if (at < 0)
                    continue;
                // Neighbours of one array in one call where their locations follow each other.
                std::uint32_t run = 1;
                while (k + run < n && element(program, array, r + k + run) == at + static_cast<int>(run))
                    ++run;
                upload(at, static_cast<GLsizei>(run), v + std::size_t{k} * width);
                // The loop's own ++k steps over the last element of the run, hence run - 1.
                k += run - 1;
            }
        };
    };
    // `width` is the number of components in a register and must match the glUniform call beside
    // it: four for floats and integers, one for booleans.
    sendChanged(c.floats, sent[0], send(prefix + "c", 4, [](int at, GLsizei n, const float* v) { glUniform4fv(at, n, v); }));
    sendChanged(c.ints, sent[1], send(prefix + "i", 4, [](int at, GLsizei n, const std::int32_t* v) { glUniform4iv(at, n, v); }));
    sendChanged(c.bools, sent[2], send(prefix + "b", 1, [](int at, GLsizei n, const std::int32_t* v) { glUniform1iv(at, n, v); }));
}

} // namespace

void GlDrawUniforms::common(GlProgram& program, const DeviceState& s)
{
    const Viewport& v = s.viewport;
    // The reciprocals of the viewport's size, 0.00125 for a width of 800. A zero size is raised to
    // 1 so the division stays finite.
    glUniform4f(program.location("qm_posFixup"), 1.0f / static_cast<float>(std::max(v.width, 1u)),
                1.0f / static_cast<float>(std::max(v.height, 1u)), 0.0f, 0.0f);
    const bool alphaTest = rs(s, RenderState::AlphaTestEnable) != 0;
    // With the test off, the stored function is ignored and 8 is sent in its place, so the program
    // needs no separate enable flag.
    glUniform1i(program.location("qm_alphaFunc"), alphaTest ? static_cast<GLint>(rs(s, RenderState::AlphaFunc)) : 8);
    // Only the low byte counts, and it is sent on the 0 to 255 scale, not divided down to 0 to 1.
    glUniform1f(program.location("qm_alphaRef"), static_cast<float>(rs(s, RenderState::AlphaRef) & 0xFF));
    glUniform1i(program.location("qm_fogEnable"), rs(s, RenderState::FogEnable) ? 1 : 0);
    glUniform1i(program.location("qm_fogTableMode"), static_cast<GLint>(rs(s, RenderState::FogTableMode) & 3));
    // Table fog measures eye depth (w) under a perspective projection, and depth (z) otherwise.
    glUniform1i(program.location("qm_fogUseW"), transform(s, TransformSlot::Projection).m[2][3] != 0.0f ? 1 : 0);
    glUniform3f(program.location("qm_fogParams"), rsFloat(s, RenderState::FogStart), rsFloat(s, RenderState::FogEnd),
                rsFloat(s, RenderState::FogDensity));
    const auto fog = unpack(rs(s, RenderState::FogColor));
    glUniform3f(program.location("qm_fogColor"), fog[0], fog[1], fog[2]);
    // Every plane is sent whether enabled or not; the mask in qm_clipEnable, one bit per plane for
    // six planes, tells which are on.
    float planes[DeviceState::kClipPlanes][4] = {};
    for (std::uint32_t i = 0; i < DeviceState::kClipPlanes; ++i)
        s.getClipPlane(i, planes[i]);
    glUniform4fv(program.location("qm_clipPlane"), DeviceState::kClipPlanes, &planes[0][0]);
    glUniform1i(program.location("qm_clipEnable"), static_cast<GLint>(rs(s, RenderState::ClipPlaneEnable) & 0x3F));
    bumpEnvironment(program, s);
}

// Each stage's bump matrix (00, 01, 10, 11) and luminance scale and offset.
void GlDrawUniforms::bumpEnvironment(GlProgram& program, const DeviceState& s)
{
    const int matrix = program.location("qm_bumpEnv");
    const int luminance = program.location("qm_bumpLum");
    // Saves reading 48 stage states when the program uses neither array. If just one is missing,
    // its send below has location -1 and does nothing.
    if (matrix < 0 && luminance < 0)
        return;
    constexpr TextureStageState kMatrix[] = {TextureStageState::BumpEnvMat00, TextureStageState::BumpEnvMat01,
                                             TextureStageState::BumpEnvMat10, TextureStageState::BumpEnvMat11};
    // Zeroed first, so a state that cannot be read is sent as 0.
    float m[8][4] = {};
    float l[8][2] = {};
    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            if (succeeded(s.getStageState(stage, kMatrix[i], value)))
                m[stage][i] = std::bit_cast<float>(value);
        if (succeeded(s.getStageState(stage, TextureStageState::BumpEnvLScale, value)))
            l[stage][0] = std::bit_cast<float>(value);
        if (succeeded(s.getStageState(stage, TextureStageState::BumpEnvLOffset, value)))
            l[stage][1] = std::bit_cast<float>(value);
    }
    glUniform4fv(matrix, 8, &m[0][0]);
    glUniform2fv(luminance, 8, &l[0][0]);
}

void GlDrawUniforms::constants(GlProgram& program, const DeviceState& s, bool vertex, bool pixel)
{
    // The marks are serials of one DeviceState's banks and mean nothing for another's. When the
    // program last drew for a different state, they return to zero so that sendBank compares from
    // the start.
    if (program.sent.state != &s)
        program.sent = GlProgram::Sent{&s, {}, {}};
    // A stage that is not asked for keeps its old marks, so changes made meanwhile are still sent
    // the next time it is.
    if (vertex)
        sendBank(program, s.vertexConstants, "v", program.sent.vertex);
    if (pixel)
        sendBank(program, s.pixelConstants, "p", program.sent.pixel);
}

// The state the program's variant holds as constants (FixedFunctionKey) is not sent.
void GlDrawUniforms::fixedFunction(GlProgram& program, const DeviceState& s)
{
    // Row-major matrices with row vectors read as column-major with column vectors: the same product.
    const Matrix world = transform(s, TransformSlot::World);
    const Matrix view = transform(s, TransformSlot::View);
    const Matrix projection = transform(s, TransformSlot::Projection);
    glUniformMatrix4fv(program.location("qm_world"), 1, GL_FALSE, &world.m[0][0]);
    glUniformMatrix4fv(program.location("qm_view"), 1, GL_FALSE, &view.m[0][0]);
    glUniformMatrix4fv(program.location("qm_proj"), 1, GL_FALSE, &projection.m[0][0]);
    const Viewport& v = s.viewport;
    // Here the viewport goes out in pixels, with its origin, unlike the reciprocals that common()
    // sends.
    glUniform4f(program.location("qm_viewport"), static_cast<float>(v.x), static_cast<float>(v.y),
                static_cast<float>(v.width), static_cast<float>(v.height));

    const auto ambient = unpack(rs(s, RenderState::Ambient));
    glUniform4fv(program.location("qm_ambient"), 1, ambient.data());
    const Material& m = s.material;
    glUniform4f(program.location("qm_matDiffuse"), m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a);
    glUniform4f(program.location("qm_matAmbient"), m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a);
    glUniform4f(program.location("qm_matSpecular"), m.specular.r, m.specular.g, m.specular.b, m.specular.a);
    glUniform4f(program.location("qm_matEmissive"), m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a);
    glUniform1f(program.location("qm_matPower"), m.power);
    // Passes the view matrix already read above, which lights() needs to move the lights into the
    // same space.
    lights(program, s, view);

    float constants[8][4] = {};
    float textureMatrices[8][16] = {};
    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        std::uint32_t c = 0;
        s.getStageState(stage, TextureStageState::Constant, c);
        const auto value = unpack(c);
        std::copy(value.begin(), value.end(), constants[stage]);
        // Relies on the texture slots of TransformSlot being consecutive from Texture0, so stage 2
        // reads the slot two after it.
        const Matrix t = transform(s, static_cast<TransformSlot>(static_cast<std::uint32_t>(TransformSlot::Texture0) + stage));
        std::copy(&t.m[0][0], &t.m[0][0] + 16, textureMatrices[stage]);
    }
    glUniform4fv(program.location("qm_stageConstant"), 8, &constants[0][0]);
    glUniformMatrix4fv(program.location("qm_texMatrix"), 8, GL_FALSE, &textureMatrices[0][0]);
    const auto factor = unpack(rs(s, RenderState::TextureFactor));
    glUniform4fv(program.location("qm_textureFactor"), 1, factor.data());
}

// The enabled lights, moved to camera space.
void GlDrawUniforms::lights(GlProgram& program, const DeviceState& s, const Matrix& view)
{
    if (program.location("qm_lightDiffuse") < 0)
        return; // a variant without lighting
    // The arrays below have eight rows and the loop has no bound of its own, so the limit passed
    // here must not exceed their size.
    const std::vector<Light> lights = s.enabledLights(8);
    // Zeroed because all eight rows are sent each time: rows past the enabled lights overwrite
    // what an earlier draw left in the program.
    float diffuse[8][4] = {}, spec[8][4] = {}, amb[8][4] = {}, cone[8][4] = {};
    float position[8][3] = {}, direction[8][3] = {}, attenuation[8][3] = {};
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const Light& l = lights[i];
        const ColorValue* colors[3] = {&l.diffuse, &l.specular, &l.ambient};
        float(*targets[3])[4] = {&diffuse[i], &spec[i], &amb[i]};
        for (int c = 0; c < 3; ++c) {
            (*targets[c])[0] = colors[c]->r;
            (*targets[c])[1] = colors[c]->g;
            (*targets[c])[2] = colors[c]->b;
            (*targets[c])[3] = colors[c]->a;
        }
        // With w 1 the view's translation applies to the position; with w 0 it drops out of the
        // direction. A view that only shifts z by 5 moves a light at the origin to (0, 0, 5) and
        // leaves its direction as it was.
        const Vector3 p = apply(l.position, 1.0f, view);
        const Vector3 d = apply(l.direction, 0.0f, view);
        position[i][0] = p.x, position[i][1] = p.y, position[i][2] = p.z;
        direction[i][0] = d.x, direction[i][1] = d.y, direction[i][2] = d.z;
        cone[i][0] = l.range;
        cone[i][1] = l.falloff;
        // The angles are halved before the cosine is taken, so a theta of 90 degrees is sent as
        // cos 45, about 0.707.
        cone[i][2] = std::cos(l.theta / 2.0f);
        cone[i][3] = std::cos(l.phi / 2.0f);
        attenuation[i][0] = l.attenuation0, attenuation[i][1] = l.attenuation1, attenuation[i][2] = l.attenuation2;
    }
    glUniform4fv(program.location("qm_lightDiffuse"), 8, &diffuse[0][0]);
    glUniform4fv(program.location("qm_lightSpecular"), 8, &spec[0][0]);
    glUniform4fv(program.location("qm_lightAmbient"), 8, &amb[0][0]);
    glUniform3fv(program.location("qm_lightPosition"), 8, &position[0][0]);
    glUniform3fv(program.location("qm_lightDirection"), 8, &direction[0][0]);
    glUniform4fv(program.location("qm_lightCone"), 8, &cone[0][0]);
    glUniform3fv(program.location("qm_lightAttenuation"), 8, &attenuation[0][0]);
}

} // namespace qm::gfx
